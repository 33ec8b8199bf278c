// Scales a palette-indexed picture to any size on the processor, looking colours up as it
// goes: "sharp" is a whole-multiple nearest-neighbour enlargement followed by a smooth fit
// (each source pixel stays a flat block, blended only along its edges); "nearest" is plain
// nearest neighbour. Either with the CRT look (see crt_look.h) or without. Output pixels are
// 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "host/common/crt_look.h"
#include "host/common/indexed_picture.h"
#include "host/common/picture_fit.h"
#include "platform/frame.h"

class SharpScaler {
 public:
  // Prepares the column and row tables for a source and destination size.
  void Configure(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight, bool nearest,
                 PictureLook look = PictureLook::Sharp);
  // source: of the configured size; destination rows are pitch pixels apart. With changed
  // (per source row, the pixels [first, last) that differ from the source last scaled into
  // the same destination; first == last: none), only the destination columns that show
  // them are scaled again, in each row from the first such column to the last. Returns the
  // destination area written. again: source is the one the last call scaled, unchanged
  // since, with other changes of it (what was worked out of its rows still holds).
  PictureRect Scale(const PictureView& source, const std::vector<Frame::Columns>* changed, uint32_t* destination,
                    int pitch, bool again = false);

  // Where each destination pixel (or row) takes its colour from: one source pixel (or row),
  // or a blend of it and the next; shared by every scaler of the picture.
  struct Tap {
    int index = 0;        // first source pixel (or row)
    uint32_t weight = 0;  // of the next one, 0-256
  };
  static std::vector<Tap> Taps(int source, int destination, bool nearest);
  // The CRT look's profile, as configured.
  const CrtLook& Look() const { return crtLook; }

 private:
  // Destination columns, [first, last), as a frame's changed pixels are held (a canvas is
  // narrower than 65536 pixels).
  using Span = Frame::Columns;
  // A source row scaled to the destination's width (at a whole factor: looked up only):
  // holds, the columns of it made.
  struct WideRow {
    int row = -1;
    Span holds;
    std::vector<uint32_t> scratch;
  };
  // The destination columns that show source pixels c.
  Span DestinationColumns(Frame::Columns c) const;
  // Any other width: destination columns span of a source row, its pixels looked up, then
  // gathered and blended across.
  void ScaleRow(const uint8_t* source, const uint32_t* colours, Span span, uint32_t* out);
  // Source row row widened (at a whole factor: looked up only, as it is widened while stored)
  // in at least span: one of the two kept, else made into the one not holding keep.
  const uint32_t* Widened(const PictureView& source, int row, Span span, int keep);
  // With the CRT look: source row row in destination row destinationRow's own colours, in
  // the columns span, made in the scratch of wide[slot] (which holds no widened rows then).
  const uint32_t* InRowColours(const PictureView& source, int row, Span span, int destinationRow, int slot);
  // The first of the run of equal rows source row y belongs to (double-scanned lines),
  // worked out for the rows that are scaled only: rows the source says are copies are taken
  // at its word, others compared.
  int FirstOfRun(const PictureView& source, int y);

  int sourceWidth = 0;
  int sourceHeight = 0;
  std::vector<Tap> columns;
  bool blendsAcross = false;              // some columns blend two source pixels
  std::vector<uint16_t> columnWeights;    // each column's weight, once per colour byte
  std::vector<uint32_t> rightColours;     // a row scaled with each column's right-hand pixel
  std::vector<Span> reach;                // per source pixel, the destination columns that show it
  int wholeFactor = 0;                    // every source pixel makes this many columns (0: not so)
  std::vector<uint32_t> rowColours;       // the source row being scaled, looked up
  std::vector<Tap> rows;
  std::vector<int> firstOfRun;  // per source row, once known; -1 before
  std::vector<Span> due;        // per destination row, the columns to scale again
  std::vector<Span> need;       // per first row of a run, the columns of it the rows due read
  WideRow wide[2];
  bool crt = false;
  CrtLook crtLook;
};
