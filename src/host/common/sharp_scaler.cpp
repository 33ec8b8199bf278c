#include "host/common/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "host/common/whole_factor_rows.h"

namespace {

// Blend for columns, each weighted on its own, a byte (one colour component) at a time in
// 16 bits, which the compiler turns into vector arithmetic: weights per byte, 4 to a pixel.
void BlendColumns(uint32_t* left, const uint32_t* right, const uint16_t* weights, size_t pixels) {
  auto* a = reinterpret_cast<uint8_t*>(left);
  const auto* b = reinterpret_cast<const uint8_t*>(right);
  for (size_t i = 0; i < pixels * 4; ++i) {
    a[i] = static_cast<uint8_t>((a[i] * (256 - weights[i]) + b[i] * weights[i]) >> 8);
  }
}

// Asks for the pages under a destination row ahead of writing it. After the window's sleep
// their address translations are cold; fetched all at once, the page walks overlap instead of
// holding up the row stores one page at a time.
void PrefetchPages(const uint32_t* row, size_t pixels) {
  constexpr size_t kPage = 4096;
  const auto* bytes = reinterpret_cast<const char*>(row);
  const size_t length = pixels * sizeof(uint32_t);
  for (size_t offset = 0; offset < length; offset += kPage) __builtin_prefetch(bytes + offset, 1);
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
    const int from = std::clamp(static_cast<int>(std::floor(left / prescale)), 0, source - 1);
    const int to = std::clamp(static_cast<int>(std::floor((left + 1) / prescale)), 0, source - 1);
    const auto weight = static_cast<uint32_t>(std::lround(fraction * 256));
    taps[static_cast<size_t>(d)] = to == from || weight == 0 ? Tap{from, 0} : Tap{from, std::min(weight, 256u)};
  }
  return taps;
}

void SharpScaler::Configure(int width, int height, int destinationWidth, int destinationHeight, bool nearest,
                            PictureLook look) {
  crt = look == PictureLook::Crt;
  if (crt) crtLook.Configure(height, destinationHeight);
  sourceWidth = width;
  sourceHeight = height;
  columns = Taps(width, destinationWidth, nearest);
  columnWeights.resize(4 * columns.size());
  blendsAcross = false;
  for (size_t x = 0; x < columns.size(); ++x) {
    std::fill_n(columnWeights.begin() + static_cast<ptrdiff_t>(4 * x), 4, static_cast<uint16_t>(columns[x].weight));
    blendsAcross = blendsAcross || columns[x].weight != 0;
  }
  rightColours.assign(columns.size(), 0);
  // Destination column x reads source pixels [index, index + 1] where it blends, else
  // [index, index]; both ends grow with x. A source pixel is shown from the first column
  // whose last pixel is at or past it to the last column whose first pixel is at or before it.
  const int count = static_cast<int>(columns.size());
  reach.assign(static_cast<size_t>(width), Span{static_cast<uint16_t>(count), 0});
  int s = 0;
  for (int x = 0; x < count; ++x) {
    const Tap& c = columns[static_cast<size_t>(x)];
    for (const int last = std::min(c.index + (c.weight != 0 ? 1 : 0), width - 1); s <= last; ++s) {
      reach[static_cast<size_t>(s)].first = static_cast<uint16_t>(x);
    }
  }
  s = width - 1;
  for (int x = count - 1; x >= 0; --x) {
    for (; s >= columns[static_cast<size_t>(x)].index; --s) reach[static_cast<size_t>(s)].last = static_cast<uint16_t>(x + 1);
  }
  wholeFactor = destinationWidth % width == 0 ? destinationWidth / width : 0;
  for (size_t x = 0; x < columns.size() && wholeFactor != 0; ++x) {
    if (columns[x].weight != 0 || columns[x].index != static_cast<int>(x) / wholeFactor) wholeFactor = 0;
  }
  rowColours.assign(static_cast<size_t>(width) + 1, 0);
  rows = Taps(height, destinationHeight, nearest);
  const size_t wideWidth = wholeFactor != 0 ? static_cast<size_t>(width) : columns.size();
  for (WideRow& w : wide) w = WideRow{-1, {}, std::vector<uint32_t>(wideWidth, 0)};
}

SharpScaler::Span SharpScaler::DestinationColumns(Frame::Columns c) const {
  if (c.Empty()) return {};
  const Span span{reach[c.first].first, reach[static_cast<size_t>(c.last) - 1].last};
  return span.Empty() ? Span{} : span;
}

void SharpScaler::ScaleRow(const uint8_t* source, const uint32_t* colours, Span span, uint32_t* out) {
  // The source pixels the span reads, and the one past the last, which blends with itself.
  const int first = columns[static_cast<size_t>(span.first)].index;
  const int last = std::min(columns[static_cast<size_t>(span.last) - 1].index + 1, sourceWidth - 1);
  uint32_t* row = rowColours.data();
  LookUpColours(source + first, colours, last + 1 - first, row + first);
  row[sourceWidth] = row[sourceWidth - 1];
  for (int x = span.first; x < span.last; ++x) out[x] = row[columns[static_cast<size_t>(x)].index];
  if (!blendsAcross) return;
  // Every column blended with the pixel to the right of its own, most by a weight of 0: in
  // vectors, as for rows.
  uint32_t* right = rightColours.data();
  for (int x = span.first; x < span.last; ++x) right[x] = row[columns[static_cast<size_t>(x)].index + 1];
  const auto from = static_cast<size_t>(span.first);
  BlendColumns(out + from, right + from, columnWeights.data() + 4 * from, static_cast<size_t>(span.last - span.first));
}

const uint32_t* SharpScaler::Widened(const PictureView& source, int row, Span span, int keep) {
  for (const WideRow& w : wide) {
    if (w.row == row && w.holds.first <= span.first && w.holds.last >= span.last) return w.scratch.data();
  }
  // A row held too narrow is made again, wider, where it is: no row is held twice, so that
  // keep, held in the other, stays.
  WideRow& w = wide[0].row == row || (wide[1].row != row && wide[0].row != keep) ? wide[0] : wide[1];
  if (w.row == row) span = span.With(w.holds);
  uint32_t* out = w.scratch.data();
  if (wholeFactor != 0) {
    source.RowRgb(row, span.first / wholeFactor, span.last / wholeFactor, out);
  } else {
    ScaleRow(source.Row(row), source.RowColours(row), span, out);
  }
  w.row = row;
  w.holds = span;
  return out;
}

const uint32_t* SharpScaler::InRowColours(const PictureView& source, int row, Span span, int destinationRow, int slot) {
  const uint32_t* colours = crtLook.Colours(source.RowColours(row), destinationRow);
  uint32_t* out = wide[slot].scratch.data();
  if (wholeFactor != 0) {
    const int from = span.first / wholeFactor;
    LookUpColours(source.Row(row) + from, colours, span.last / wholeFactor - from, out + from);
  } else {
    ScaleRow(source.Row(row), colours, span, out);
  }
  return out;
}

int SharpScaler::FirstOfRun(const PictureView& source, int y) {
  // Row a and the row above it, b: compared with the first row of b's run where that is
  // known, which is the same and is read to be scaled anyway, while b may be read for this
  // alone.
  const auto same = [&](int a, int b) {
    if (source.rowCopiesAbove != nullptr && source.rowCopiesAbove[a] != 0) return true;
    if (firstOfRun[static_cast<size_t>(b)] >= 0) b = firstOfRun[static_cast<size_t>(b)];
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
                               uint32_t* destination, int pitch, bool again) {
  const Frame::Columns wholeRow{0, static_cast<uint16_t>(sourceWidth)};
  const auto changedIn = [&](int row) { return changed == nullptr ? wholeRow : (*changed)[static_cast<size_t>(row)]; };
  int top = static_cast<int>(rows.size());
  int bottom = 0;
  Span across{};
  // Per destination row, the columns to scale again; per run of equal source rows, those of
  // all the rows that read it, to be made at once.
  due.resize(rows.size());
  need.assign(static_cast<size_t>(sourceHeight), Span{});
  if (!again) firstOfRun.assign(static_cast<size_t>(sourceHeight), -1);
  if (crt) crtLook.Fresh();
  for (size_t y = 0; y < rows.size(); ++y) {
    const Tap& r = rows[y];
    const int next = std::min(r.index + 1, sourceHeight - 1);
    Frame::Columns c = changedIn(r.index);
    if (r.weight != 0) c = c.With(changedIn(next));
    due[y] = DestinationColumns(c);
    if (due[y].Empty()) continue;
    top = std::min(top, static_cast<int>(y));
    bottom = static_cast<int>(y) + 1;
    across = across.With(due[y]);
    Span& upper = need[static_cast<size_t>(FirstOfRun(source, r.index))];
    upper = upper.With(due[y]);
    if (r.weight != 0) {
      Span& lower = need[static_cast<size_t>(FirstOfRun(source, next))];
      lower = lower.With(due[y]);
    }
    PrefetchPages(destination + static_cast<ptrdiff_t>(y) * pitch + due[y].first, static_cast<size_t>(due[y].last - due[y].first));
  }
  if (!again) {
    for (WideRow& w : wide) w.row = -1;
  }
  for (size_t y = 0; y < rows.size(); ++y, destination += pitch) {
    const Tap& r = rows[y];
    const Span span = due[y];
    if (span.Empty()) continue;
    const int next = std::min(r.index + 1, sourceHeight - 1);
    const int upperRow = FirstOfRun(source, r.index);
    const int lowerRow = FirstOfRun(source, next);
    const Span upperNeed = need[static_cast<size_t>(upperRow)];
    const Span lowerNeed = need[static_cast<size_t>(lowerRow)];
    const bool flat = r.weight == 0 || lowerRow == upperRow;
    // Held at the source width and widened as stored at a whole factor, else held at the
    // destination's and stored as they are.
    const int factor = wholeFactor != 0 ? wholeFactor : 1;
    const int from = span.first / factor;
    const int width = span.last / factor - from;
    const auto destinationRow = static_cast<int>(y);
    const uint32_t* upper =
        (crt ? InRowColours(source, upperRow, span, destinationRow, 0) : Widened(source, upperRow, upperNeed, lowerRow)) + from;
    uint32_t* out = destination + span.first;
    if (flat) {
      WidenRow(upper, width, factor, out);
    } else {
      const uint32_t* lower =
          (crt ? InRowColours(source, lowerRow, span, destinationRow, 1) : Widened(source, lowerRow, lowerNeed, upperRow)) + from;
      WidenBlendedRows(upper, lower, r.weight, width, factor, out);
    }
  }
  FinishRows();
  if (across.Empty()) return PictureRect{};
  return PictureRect{across.first, top, across.last - across.first, bottom - top};
}
