// Scales a 0x00RRGGBB picture to any size on the processor: "sharp" is a whole-multiple
// nearest-neighbour enlargement followed by a smooth fit (each source pixel stays a flat
// block, blended only along its edges); "nearest" is plain nearest neighbour.
#pragma once

#include <cstdint>
#include <vector>

class SharpScaler {
 public:
  // Prepares the column and row tables for a source and destination size.
  void Configure(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight, bool nearest);
  // source: sourceHeight rows of sourceWidth pixels; destination rows are pitch pixels apart.
  // With previous (the source last scaled into the same destination), only the rows that
  // changed are scaled again. Returns the destination rows written, [first, last).
  struct Rows {
    int first = 0;
    int last = 0;
  };
  Rows Scale(const uint32_t* source, const uint32_t* previous, uint32_t* destination, int pitch);

 private:
  struct Tap {
    int index = 0;       // first source pixel (or row)
    uint32_t weight = 0;  // of the next one, 0-256
  };
  // Consecutive destination columns that copy the same source pixel, or one that blends.
  struct Run {
    int index = 0;
    int count = 0;
    uint32_t weight = 0;
  };
  static std::vector<Tap> Taps(int source, int destination, bool nearest);
  static std::vector<Run> Runs(const std::vector<Tap>& taps);
  void ScaleRow(const uint32_t* source, uint32_t* out) const;

  int sourceWidth = 0;
  int sourceHeight = 0;
  std::vector<Tap> columns;
  std::vector<Run> columnRuns;
  std::vector<Tap> rows;
  std::vector<bool> changed;  // per source row, against previous
  std::vector<uint32_t> upper;  // the two source rows of the current output row, widened
  std::vector<uint32_t> lower;
  int upperRow = -1;
  int lowerRow = -1;
};
