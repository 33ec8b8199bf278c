/*
 * Scales an indexed picture to RGB at the size given to Configure, which must run before Scale.
 * Configure works out a Tap for each destination column and row: a source index and the weight of
 * its successor. Scale first finds what changed in each destination row and prefetches that
 * memory, then widens the source rows and blends them vertically. Equal neighbouring source rows
 * are reduced to one by FirstOfRun, and two wide slots keep widened rows for reuse by the
 * following output rows.
 */
#include "host/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "host/colour_blend.h"
#include "host/whole_factor_rows.h"

namespace {

// Blend for whole rows, a byte (one colour component) at a time: the same sums, in 16 bits,
// which the compiler turns into vector arithmetic.
void BlendRows(const uint32_t* upper, const uint32_t* lower, uint32_t* out, size_t pixels, uint32_t w) {
  const auto* a = reinterpret_cast<const uint8_t*>(upper);
  const auto* b = reinterpret_cast<const uint8_t*>(lower);
  auto* o = reinterpret_cast<uint8_t*>(out);
  const auto weight = static_cast<uint16_t>(w);
  const auto keep = static_cast<uint16_t>(256 - w);
  // The weights add up to 256, so a sum is at most 255 * 256 = 65280 and fits 16 bits.
  for (size_t i = 0; i < pixels * 4; ++i) o[i] = static_cast<uint8_t>((a[i] * keep + b[i] * weight) >> 8);
}

// Asks for the pages under a destination row ahead of writing it. After the window's sleep
// their address translations are cold; fetched all at once, the page walks overlap instead of
// holding up the row stores one page at a time.
void PrefetchPages(const uint32_t* row, size_t pixels) {
  constexpr size_t kPage = 4096;
  const auto* bytes = reinterpret_cast<const char*>(row);
  const size_t length = pixels * sizeof(uint32_t);
  for (size_t offset = 0; offset < length; offset += kPage) __builtin_prefetch(bytes + offset, 1);
  // The row may start in mid-page, so the steps can miss its last page: 5000 bytes from page
  // offset 4000 are probed at 4000 and 8096, but end at 8999, one page further.
  __builtin_prefetch(bytes + length - 1, 1);
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::Taps(int source, int destination, bool nearest) {
  std::vector<Tap> taps(static_cast<size_t>(destination));
  const double scale = static_cast<double>(destination) / source;
  const double prescale = std::max(1.0, std::ceil(scale));
  for (int d = 0; d < destination; ++d) {
    // The destination pixel's centre in source coordinates.
    const double centre = (d + 0.5) / scale;
    if (nearest) {
      taps[static_cast<size_t>(d)] = {std::min(source - 1, static_cast<int>(centre)), 0};
      continue;
    }
    // Smooth between the prescaled pixels either side of the centre; inside a source pixel
    // both are the same colour, so only its edges blend.
    const double prescaled = centre * prescale - 0.5;
    const int left = static_cast<int>(std::floor(prescaled));
    const double fraction = prescaled - left;
    // At the right edge left + 1 can lie past the last source pixel; the clamp makes to equal
    // from, so nothing blends.
    const int from = std::clamp(static_cast<int>(std::floor(left / prescale)), 0, source - 1);
    const int to = std::clamp(static_cast<int>(std::floor((left + 1) / prescale)), 0, source - 1);
    const auto weight = static_cast<uint32_t>(std::lround(fraction * 256));
    // For 2 pixels to 3, scale is 1.5 and prescale 2. The middle pixel has centre 1, prescaled 1.5
    // and left 1, so it mixes pixels 0 and 1 with weight 128; the outer two are plain copies.
    taps[static_cast<size_t>(d)] = to == from || weight == 0 ? Tap{from, 0} : Tap{from, std::min(weight, 256u)};
  }
  return taps;
}

void SharpScaler::Configure(int width, int height, int destinationWidth, int destinationHeight, bool nearest) {
  sourceWidth = width;
  sourceHeight = height;
  columns = Taps(width, destinationWidth, nearest);
  columnBlends.clear();
  for (size_t x = 0; x < columns.size(); ++x) {
    if (columns[x].weight != 0) columnBlends.push_back({static_cast<int>(x), columns[x].index, columns[x].weight});
  }
  wholeFactor = destinationWidth % width == 0 ? destinationWidth / width : 0;
  // Divisible widths are not enough. The whole-factor path does not consult the column taps, so
  // each must be a plain copy of pixel x / wholeFactor.
  for (size_t x = 0; x < columns.size() && wholeFactor != 0; ++x) {
    if (columns[x].weight != 0 || columns[x].index != static_cast<int>(x) / wholeFactor) wholeFactor = 0;
  }
  // The spare entry lets ScaleRow read index + 1 at the last pixel.
  rowColours.assign(static_cast<size_t>(width) + 1, 0);
  rows = Taps(height, destinationHeight, nearest);
  // With a whole factor the slots hold rows at source width, and the enlargement happens on the
  // way to the destination.
  const size_t wideWidth = wholeFactor != 0 ? static_cast<size_t>(width) : columns.size();
  for (WideRow& w : wide) w = WideRow{-1, nullptr, std::vector<uint32_t>(wideWidth, 0)};
}

void SharpScaler::ScaleRow(const uint8_t* source, const uint32_t* colours, uint32_t* out) {
  uint32_t* row = rowColours.data();
  for (int x = 0; x < sourceWidth; ++x) row[x] = colours[source[x]];
  row[sourceWidth] = row[sourceWidth - 1];  // the last pixel blends with itself
  const size_t width = columns.size();
  for (size_t x = 0; x < width; ++x) out[x] = row[columns[x].index];
  for (const ColumnBlend& b : columnBlends) out[b.column] = BlendColours(row[b.index], row[b.index + 1], b.weight);
}

// Returns the converted row, from a slot if one has it. keep names the other row of the same
// output row: its slot is spared, so both pointers can be used together. A non-null into receives
// the pixels directly, and the slot then points there instead of at its scratch.
const uint32_t* SharpScaler::Widened(const PictureView& source, int row, int keep, uint32_t* into) {
  for (const WideRow& w : wide) {
    if (w.row == row) return w.at;
  }
  WideRow& w = wide[0].row == keep ? wide[1] : wide[0];
  uint32_t* out = into != nullptr ? into : w.scratch.data();
  if (wholeFactor != 0) {
    source.RowRgb(row, out);
  } else {
    ScaleRow(source.Row(row), source.RowColours(row), out);
  }
  w.row = row;
  w.at = out;
  return out;
}

// Finds the first of the equal rows that end at y and notes it for each row passed. If rows 4 to 6
// are equal, asking for 6 stores 4 for all three; a matching row 7 then needs one comparison.
int SharpScaler::FirstOfRun(const PictureView& source, int y) {
  const auto same = [&](int a, int b) {
    // Palettes are compared by number, so equal colours under two numbers only cost an extra
    // widening.
    return source.rowPalettes[a] == source.rowPalettes[b] &&
           std::memcmp(source.Row(a), source.Row(b), static_cast<size_t>(sourceWidth)) == 0;
  };
  int start = y;
  while (start > 0 && firstOfRun[static_cast<size_t>(start)] < 0 && same(start, start - 1)) --start;
  const int first = firstOfRun[static_cast<size_t>(start)] >= 0 ? firstOfRun[static_cast<size_t>(start)] : start;
  for (int k = start; k <= y; ++k) firstOfRun[static_cast<size_t>(k)] = first;
  return first;
}

PictureRect SharpScaler::Scale(const PictureView& source, const std::vector<Frame::Columns>* changed,
                               uint32_t* destination, int pitch) {
  const Frame::Columns wholeRow{0, static_cast<uint16_t>(sourceWidth)};
  const auto changedIn = [&](int row) { return changed == nullptr ? wholeRow : (*changed)[static_cast<size_t>(row)]; };
  const int width = static_cast<int>(columns.size());
  // The destination columns [first, second) that show source pixels c.
  const auto destinationColumns = [&](Frame::Columns c) {
    return wholeFactor != 0 ? std::pair{c.first * wholeFactor, c.last * wholeFactor} : std::pair{0, width};
  };
  int top = static_cast<int>(rows.size());
  int bottom = 0;
  Frame::Columns across{};
  due.resize(rows.size());
  for (size_t y = 0; y < rows.size(); ++y) {
    const Tap& r = rows[y];
    Frame::Columns& c = due[y];
    c = changedIn(r.index);
    // A blended row also depends on the source row below, so a change in either makes it due.
    if (r.weight != 0) c = c.With(changedIn(std::min(r.index + 1, sourceHeight - 1)));
    // Blended columns mix neighbouring pixels, so without a whole factor any change redoes the
    // full width.
    if (wholeFactor == 0 && !c.Empty()) c = wholeRow;
    if (c.Empty()) continue;
    top = std::min(top, static_cast<int>(y));
    bottom = static_cast<int>(y) + 1;
    across = across.With(c);
    const auto [left, right] = destinationColumns(c);
    PrefetchPages(destination + static_cast<ptrdiff_t>(y) * pitch + left, static_cast<size_t>(right - left));
  }
  firstOfRun.assign(static_cast<size_t>(sourceHeight), -1);
  // Slots may point into the previous destination and hold the previous source's colours, so none
  // may survive into this call.
  for (WideRow& w : wide) w.row = -1;
  for (size_t y = 0; y < rows.size(); ++y, destination += pitch) {
    const Tap& r = rows[y];
    const Frame::Columns c = due[y];
    if (c.Empty()) continue;
    const int upperRow = FirstOfRun(source, r.index);
    const int lowerRow = FirstOfRun(source, std::min(r.index + 1, sourceHeight - 1));
    // Blending two equal rows gives the same row back, so a copy is enough.
    const bool flat = r.weight == 0 || lowerRow == upperRow;
    if (wholeFactor != 0) {
      const uint32_t* upper = Widened(source, upperRow, lowerRow, nullptr) + c.first;
      // Source columns 10 to 20 at factor 3 land on destination columns 30 to 60.
      uint32_t* out = destination + c.first * wholeFactor;
      if (flat) {
        WidenRow(upper, c.last - c.first, wholeFactor, out);
      } else {
        const uint32_t* lower = Widened(source, lowerRow, upperRow, nullptr) + c.first;
        WidenBlendedRows(upper, lower, r.weight, c.last - c.first, wholeFactor, out);
      }
      continue;
    }
    if (flat) {
      const uint32_t* upper = Widened(source, upperRow, lowerRow, destination);
      // The row was already in a slot, perhaps as an earlier destination row, so nothing was
      // rendered here.
      if (upper != destination) std::memcpy(destination, upper, columns.size() * sizeof(uint32_t));
      continue;
    }
    const uint32_t* upper = Widened(source, upperRow, lowerRow, nullptr);
    BlendRows(upper, Widened(source, lowerRow, upperRow, nullptr), destination, columns.size(), r.weight);
  }
  // With no row due, top is still rows.size() and bottom 0. Otherwise the rectangle spans the
  // first to the last written row, including unwritten ones between.
  if (top >= bottom) return PictureRect{};
  const auto [left, right] = destinationColumns(across);
  return PictureRect{left, top, right - left, bottom - top};
}
