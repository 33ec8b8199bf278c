/*
 * Turns palette-indexed pictures into 8-bit YUV 4:2:0, keeping 8.8 fixed point until the final
 * rounding. Configure works out which source pixels and rows feed each output column and line, and
 * must run before Scale. For each line, Scale gets a full-width row from PictureRow, writes its
 * luma and sums its chroma until two lines make one chroma row. Working rows, caches and sums live
 * in the object, so threads that share out a picture need a scaler each.
 */
#include "host/video/yuv_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Black in the limited range: luma 16 and neutral chroma 128, each with 8 fraction bits.
constexpr uint16_t kBlackY = 16 << 8;
constexpr uint16_t kBlackChroma = 128 << 8;

// One component in 8.8 fixed point: offset plus the weighted 8-bit red, green and blue,
// scaled to the limited range's span.
uint16_t Fixed(uint32_t c, double offset, double span, double red, double green, double blue) {
  // White luma comes to 256 * (16 + 219) = 60160 and the highest chroma to 256 * (128 + 112) =
  // 61440, so both fit in 16 bits.
  const double r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  return static_cast<uint16_t>(std::lround(256 * (offset + span / 255 * (red * r + green * g + blue * b))));
}

void ToYuv(uint32_t c, uint16_t* y, uint16_t* u, uint16_t* v) {
  *y = Fixed(c, 16, 219, 0.299, 0.587, 0.114);
  *u = Fixed(c, 128, 224, -0.168736, -0.331264, 0.5);
  *v = Fixed(c, 128, 224, 0.5, -0.418688, -0.081312);
}

// The weight is b's share in 256ths and must not exceed 256, or 256 - weight wraps. Adding 128
// rounds to nearest: 4096 and 60160 at weight 64 give 18112.
uint16_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  return static_cast<uint16_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

void MixRows(const uint16_t* upper, const uint16_t* lower, uint16_t* out, size_t count, uint32_t weight) {
  for (size_t x = 0; x < count; ++x) out[x] = Mix(upper[x], lower[x], weight);
}

}  // namespace

// Has to run again whenever the source size, the place or the output size changes, since the
// column and row tables depend on them all.
void YuvScaler::Configure(int newSourceWidth, int newSourceHeight, const PictureRect& newPlace, int newWidth,
                          int newHeight, PictureLook look) {
  crt = look == PictureLook::Crt;
  if (crt) crtLook.Configure(newSourceHeight, newPlace.height);
  sourceWidth = newSourceWidth;
  sourceHeight = newSourceHeight;
  place = newPlace;
  width = newWidth;
  height = newHeight;
  const std::vector<SharpScaler::Tap> columns = SharpScaler::Taps(sourceWidth, place.width, false);
  columnSources.clear();
  columnBlends.clear();
  for (size_t x = 0; x < columns.size(); ++x) {
    columnSources.push_back(static_cast<uint16_t>(columns[x].index));
    // Only columns that straddle two source pixels are listed here; the others are plain copies.
    if (columns[x].weight != 0) columnBlends.push_back({static_cast<int>(x), columns[x].index, columns[x].weight});
  }
  rows = SharpScaler::Taps(sourceHeight, place.height, false);
  const auto blackRow = [&](int count) {
    return Row{std::vector<uint16_t>(static_cast<size_t>(count), kBlackY),
               std::vector<uint16_t>(static_cast<size_t>(count), kBlackChroma),
               std::vector<uint16_t>(static_cast<size_t>(count), kBlackChroma)};
  };
  // The extra entry lets a blend in the last source column read index + 1.
  sourceRow = blackRow(sourceWidth + 1);
  // Later writes touch only the columns inside place, so the borders keep the black set here.
  for (WideRow& w : wide) w = WideRow{-1, -1, blackRow(width)};
  blended = blackRow(width);
  black = blackRow(width);
  sumU.assign(static_cast<size_t>(width + 1) / 2, 0);
  sumV.assign(sumU.size(), 0);
}

// Converts each palette entry once per picture, so that pixels need only a table lookup.
void YuvScaler::LookUpColours(const IndexedPicture& source) {
  const size_t count = source.palettes.size();
  colourY.resize(count);
  colourU.resize(count);
  colourV.resize(count);
  for (size_t i = 0; i < count; ++i) {
    ToYuv(source.palettes[i], &colourY[i], &colourU[i], &colourV[i]);
  }
}

// Copies the nearer source pixel into every column first, then overwrites the columns that need a
// blend.
void YuvScaler::Spread(const Row& looked, Row* out) const {
  const uint16_t* from = columnSources.data();
  const uint16_t* y = looked.y.data();
  const uint16_t* u = looked.u.data();
  const uint16_t* v = looked.v.data();
  uint16_t* intoY = out->y.data() + place.x;
  uint16_t* intoU = out->u.data() + place.x;
  uint16_t* intoV = out->v.data() + place.x;
  const size_t count = columnSources.size();
  for (size_t x = 0; x < count; ++x) {
    const uint16_t i = from[x];
    intoY[x] = y[i];
    intoU[x] = u[i];
    intoV[x] = v[i];
  }
  for (const ColumnBlend& b : columnBlends) {
    intoY[b.column] = Mix(y[b.index], y[b.index + 1], b.weight);
    intoU[b.column] = Mix(u[b.index], u[b.index + 1], b.weight);
    intoV[b.column] = Mix(v[b.index], v[b.index + 1], b.weight);
  }
}

// Each of the two slots holds one widened row, valid for a run of identical source rows, first to
// last. A row that continues a run with the same pixels and palette extends it instead of being
// widened again. keep is the other row the caller needs, whose slot must not be overwritten.
const YuvScaler::Row& YuvScaler::Widened(const PictureView& source, int row, int keep) {
  const uint8_t* pixels = source.Row(row);
  const uint16_t palette = source.rowPalettes[row];
  for (WideRow& w : wide) {
    if (row >= w.first && row <= w.last) return w.values;
    // The test for w.last >= 0 matters at row 0, where an empty slot's -1 would pass as the row
    // before.
    const bool repeats = w.last == row - 1 && w.last >= 0 && source.rowPalettes[w.last] == palette &&
                         std::memcmp(source.Row(w.last), pixels, static_cast<size_t>(sourceWidth)) == 0;
    if (repeats) {
      w.last = row;
      return w.values;
    }
  }
  WideRow& w = keep >= wide[0].first && keep <= wide[0].last ? wide[1] : wide[0];
  w.first = row;
  w.last = row;
  // Palettes lie end to end, 256 entries each: palette 2 starts at entry 512.
  const size_t base = 256 * static_cast<size_t>(palette);
  const uint16_t* colours[3] = {colourY.data() + base, colourU.data() + base, colourV.data() + base};
  uint16_t* looked[3] = {sourceRow.y.data(), sourceRow.u.data(), sourceRow.v.data()};
  const int count = sourceWidth;
  for (int p = 0; p < 3; ++p) {
    for (int x = 0; x < count; ++x) looked[p][x] = colours[p][pixels[x]];
    looked[p][count] = looked[p][count - 1];  // the last pixel blends with itself
  }
  Spread(sourceRow, &w.values);
  return w.values;
}

// The colours depend on the output line as well as the source row, so the widened row is not
// reused between lines. The YUV tables are kept per row level and converted again only when made
// is set. Upper and lower rows need different slots, or the second would overwrite the first.
const YuvScaler::Row& YuvScaler::InRowColours(const PictureView& source, int row, int line, int slot) {
  bool made = false;
  const uint32_t* colours = crtLook.Colours(source.RowColours(row), line, &made);
  std::array<std::array<uint16_t, 256>, 3>& yuv = darkYuv[static_cast<size_t>(crtLook.RowLevel(line))];
  for (size_t i = 0; i < 256 && made; ++i) ToYuv(colours[i], &yuv[0][i], &yuv[1][i], &yuv[2][i]);
  const uint8_t* pixels = source.Row(row);
  uint16_t* looked[3] = {sourceRow.y.data(), sourceRow.u.data(), sourceRow.v.data()};
  for (size_t p = 0; p < 3; ++p) {
    for (int x = 0; x < sourceWidth; ++x) looked[p][x] = yuv[p][pixels[x]];
    looked[p][sourceWidth] = looked[p][sourceWidth - 1];
  }
  Spread(sourceRow, &wide[slot].values);
  return wide[slot].values;
}

// The result refers to a shared working row and holds only until the next call.
const YuvScaler::Row& YuvScaler::PictureRow(const PictureView& source, int y) {
  if (y < place.y || y >= place.y + place.height) return black;
  const int line = y - place.y;
  const SharpScaler::Tap& t = rows[static_cast<size_t>(line)];
  // The last source row has no successor, so it blends with itself.
  const int next = std::min(t.index + 1, sourceHeight - 1);
  const Row& upper = crt ? InRowColours(source, t.index, line, 0) : Widened(source, t.index, t.weight == 0 ? t.index : next);
  if (t.weight == 0) return upper;
  const Row& lower = crt ? InRowColours(source, next, line, 1) : Widened(source, next, t.index);
  // Both rows fall in one run of identical rows, so mixing would change nothing.
  if (&lower == &upper) return upper;
  const size_t at = static_cast<size_t>(place.x);
  const size_t count = static_cast<size_t>(place.width);
  MixRows(upper.y.data() + at, lower.y.data() + at, blended.y.data() + at, count, t.weight);
  MixRows(upper.u.data() + at, lower.u.data() + at, blended.u.data() + at, count, t.weight);
  MixRows(upper.v.data() + at, lower.v.data() + at, blended.v.data() + at, count, t.weight);
  return blended;
}

void YuvScaler::WriteLuma(const Row& row, uint8_t* out) const {
  const uint16_t* in = row.y.data();
  const size_t count = static_cast<size_t>(width);
  // Adding 128 rounds to nearest: 60160 becomes 235.
  for (size_t x = 0; x < count; ++x) out[x] = static_cast<uint8_t>((in[x] + 128) >> 8);
}

// Adds horizontal pairs to the running sums; two calls give each chroma sample its four pixels.
void YuvScaler::AddChroma(const Row& row) {
  const uint16_t* u = row.u.data();
  const uint16_t* v = row.v.data();
  uint32_t* intoU = sumU.data();
  uint32_t* intoV = sumV.data();
  const size_t pairs = static_cast<size_t>(width) / 2;
  for (size_t x = 0; x < pairs; ++x) {
    intoU[x] += static_cast<uint32_t>(u[2 * x] + u[2 * x + 1]);
    intoV[x] += static_cast<uint32_t>(v[2 * x] + v[2 * x + 1]);
  }
  if (pairs < sumU.size()) {  // an odd width: the last pixel stands for two
    intoU[pairs] += 2u * u[2 * pairs];
    intoV[pairs] += 2u * v[2 * pairs];
  }
}

void YuvScaler::WriteChroma(uint8_t* u, uint8_t* v) {
  uint32_t* fromU = sumU.data();
  uint32_t* fromV = sumV.data();
  const size_t count = sumU.size();
  for (size_t x = 0; x < count; ++x) {
    // The shift by 10 drops the 8 fraction bits and divides by four: neutral chroma sums to 131072
    // and gives 128. Zeroing the sums readies them for the next pair of lines.
    u[x] = static_cast<uint8_t>((fromU[x] + 512) >> 10);
    v[x] = static_cast<uint8_t>((fromV[x] + 512) >> 10);
    fromU[x] = 0;
    fromV[x] = 0;
  }
}

// The planes point at the start of the whole picture, with rows packed without padding, even when
// only a band is made. first must be even, and last even or the height, so that no chroma row is
// split between bands.
void YuvScaler::Scale(const IndexedPicture& source, uint8_t* y, uint8_t* u, uint8_t* v, int first, int last) {
  if (crt) {
    crtLook.Fresh();
  } else {
    LookUpColours(source);
  }
  const PictureView view = source.View();
  // Row numbers kept from the previous picture would match this one's and return stale pixels.
  for (WideRow& w : wide) w.first = w.last = -1;
  const size_t chromaWidth = sumU.size();
  const size_t lumaWidth = static_cast<size_t>(width);
  const int lines = height;
  for (int line = first; line < last; ++line) {
    const Row& row = PictureRow(view, line);
    WriteLuma(row, y + static_cast<size_t>(line) * lumaWidth);
    AddChroma(row);
    if (line % 2 == 0 && line + 1 < lines) continue;
    if (line % 2 == 0) AddChroma(row);  // an odd height: the last row stands for two
    const size_t at = static_cast<size_t>(line / 2) * chromaWidth;
    WriteChroma(u + at, v + at);
  }
}
