// Scales a palette-indexed picture straight into 8-bit YUV 4:2:0 (BT.601, limited range),
// the video's pictures: each line's 256 colours are looked up as Y, U and V, and the sharp
// scale (see sharp_scaler.h) blends those, so no picture is ever made in RGB. The chroma of
// each 2x2 block is the mean of its four pixels'. With the CRT look (see crt_look.h) each
// picture row's colours are darkened first, and looked up as Y, U and V row by row.
#pragma once

#include <array>

#include <cstdint>
#include <vector>

#include "host/common/crt_look.h"
#include "host/common/indexed_picture.h"
#include "host/common/picture_fit.h"
#include "host/common/sharp_scaler.h"

class YuvScaler {
 public:
  // Pictures of width x height with the source at place; the rest of them is black.
  void Configure(int sourceWidth, int sourceHeight, const PictureRect& place, int width, int height,
                 PictureLook look = PictureLook::Sharp);
  // source: of the configured size. Writes lines [first, last) of the Y plane (width bytes a
  // row) and their rows of the U and V planes (half the width and height, rounded up); first
  // is even, so that pictures can be made in bands side by side. The planes start at y, u, v.
  void Scale(const IndexedPicture& source, uint8_t* y, uint8_t* u, uint8_t* v, int first, int last);

 private:
  struct ColumnBlend {
    int column = 0;
    int index = 0;
    uint32_t weight = 0;
  };
  // A row of the picture in Y, U and V, each 8.8 fixed point.
  struct Row {
    std::vector<uint16_t> y;
    std::vector<uint16_t> u;
    std::vector<uint16_t> v;
  };
  // Source rows first to last, which show the same (a double-scanned line), widened.
  struct WideRow {
    int first = -1;
    int last = -1;
    Row values;
  };
  // Every DAC state's colours of the picture in Y, U and V.
  void LookUpColours(const IndexedPicture& source);
  // Source row row widened into place: one of the two kept, else made in the one not holding keep.
  const Row& Widened(const PictureView& source, int row, int keep);
  // With the CRT look: source row row as picture row line shows it, in wide[slot]'s row
  // (which holds no widened rows then).
  const Row& InRowColours(const PictureView& source, int row, int line, int slot);
  // One source row's lookups spread to the place's columns, blending at their edges.
  void Spread(const Row& looked, Row* out) const;
  // Picture row y: black, a widened source row, or two of them blended.
  const Row& PictureRow(const PictureView& source, int y);
  void WriteLuma(const Row& row, uint8_t* out) const;
  // Adds the row's pairs of U and V to the sums of their 2x2 blocks.
  void AddChroma(const Row& row);
  void WriteChroma(uint8_t* u, uint8_t* v);

  int sourceWidth = 0;
  int sourceHeight = 0;
  PictureRect place;
  int width = 0;
  int height = 0;
  std::vector<uint16_t> columnSources;    // per column of the place, its source pixel
  std::vector<ColumnBlend> columnBlends;  // the columns that blend two
  std::vector<SharpScaler::Tap> rows;
  std::vector<uint16_t> colourY;  // 256 a DAC state
  std::vector<uint16_t> colourU;
  std::vector<uint16_t> colourV;
  Row sourceRow;  // one source row's pixels looked up, and the last again
  WideRow wide[2];
  Row blended;
  bool crt = false;
  CrtLook crtLook;
  // Per level of the CRT look, its darkened colours in Y, U and V.
  std::array<std::array<std::array<uint16_t, 256>, 3>, CrtLook::kLevels> darkYuv{};
  Row black;
  std::vector<uint32_t> sumU;
  std::vector<uint32_t> sumV;
};
