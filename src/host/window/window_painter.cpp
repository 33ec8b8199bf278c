#include "host/window/window_painter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The indices whose colours differ between two palettes.
WindowPainter::IndexSet DifferingColours(const uint32_t* a, const uint32_t* b) {
  WindowPainter::IndexSet differing{};
  for (unsigned i = 0; i < 256; ++i) differing[i / 64] |= static_cast<uint64_t>(a[i] != b[i]) << (i % 64);
  return differing;
}

bool Intersect(const WindowPainter::IndexSet& a, const WindowPainter::IndexSet& b) {
  return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

// Per index, whether it is one of indices: one byte each, to look up pixels quickly.
using IndexTable = std::array<uint8_t, 256>;
IndexTable TableOf(const WindowPainter::IndexSet& indices) {
  IndexTable table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(indices[i / 64] >> (i % 64) & 1);
  return table;
}

// The pixels of a row's part from the first to the last that shows one of the indices,
// looked for eight at a time (the lookups independent of each other).
Frame::Columns PixelsShowing(const uint8_t* row, Frame::Columns part, const IndexTable& indices) {
  const auto anyOfEight = [&](int x) {
    unsigned any = 0;
    for (int i = 0; i < 8; ++i) any |= indices[row[x + i]];
    return any != 0;
  };
  const int end = part.last;
  int first = part.first;
  while (first + 8 <= end && !anyOfEight(first)) first += 8;
  while (first < end && indices[row[first]] == 0) ++first;
  if (first == end) return {};
  int last = end;
  while (last - 8 >= first && !anyOfEight(last - 8)) last -= 8;
  while (indices[row[last - 1]] == 0) --last;
  return {static_cast<uint16_t>(first), static_cast<uint16_t>(last)};
}

// The indices a row's part shows: each marked in a byte of its own (stores that do not wait
// for each other, as bits set in a word would), then eight bytes' marks gathered into eight
// bits at once by a multiplication.
WindowPainter::IndexSet IndicesIn(const uint8_t* row, Frame::Columns part) {
  alignas(8) std::array<uint8_t, 256> shown{};
  for (int x = part.first; x < part.last; ++x) shown[row[x]] = 1;
  WindowPainter::IndexSet set{};
  for (size_t word = 0; word < set.size(); ++word) {
    uint64_t bits = 0;
    for (size_t b = 0; b < 8; ++b) {
      uint64_t marks;
      std::memcpy(&marks, &shown[64 * word + 8 * b], sizeof marks);
      bits |= (marks * 0x0102040810204080u >> 56) << (8 * b);
    }
    set[word] = bits;
  }
  return set;
}

// The smallest area holding both.
PictureRect Union(const PictureRect& a, const PictureRect& b) {
  if (a.height == 0) return b;
  if (b.height == 0) return a;
  const int x = std::min(a.x, b.x);
  const int y = std::min(a.y, b.y);
  return PictureRect{x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

}  // namespace

WindowPainter::Parts WindowPainter::PartsOf(const Frame& frame) {
  const int width = frame.rasterWidth;
  const auto left = static_cast<uint16_t>(std::clamp(frame.activeX, 0, width));
  const auto right = static_cast<uint16_t>(std::clamp(frame.activeX + frame.activeWidth, static_cast<int>(left), width));
  return {Frame::Columns{0, left}, Frame::Columns{left, right}, Frame::Columns{right, static_cast<uint16_t>(width)}};
}

PictureRect WindowPainter::Paint(const Frame& frame, const Canvas& canvas, bool everything) {
  const bool newSize = frame.rasterWidth != paintedWidth || frame.rasterHeight != paintedHeight;
  const Parts partsNow = PartsOf(frame);
  if (newSize || partsNow != parts) {
    parts = partsNow;
    usedIndices.assign(static_cast<size_t>(frame.rasterHeight), {});
    usedIndicesOf.assign(static_cast<size_t>(frame.rasterHeight), kNotYet);
  }
  everything = everything || !painted || frame.lineChangedIn == nullptr || newSize;
  if (!everything) FindChangedRows(frame);
  const PictureRect drawn = canvas.pixels != nullptr ? PaintFitted(frame, canvas, everything) : PaintNative(frame, everything);
  Remember(frame);
  return drawn;
}

void WindowPainter::FindChangedRows(const Frame& frame) {
  const Frame::Columns wholeRow{0, static_cast<uint16_t>(frame.rasterWidth)};
  const auto height = static_cast<size_t>(frame.rasterHeight);
  changed.assign(height, Frame::Columns{});
  bordersChanged = false;
  // Rows mostly share one palette per frame: compare each pair of palettes once.
  int pairNow = -1;
  int pairBefore = -1;
  IndexSet differing{};
  IndexTable differingTable{};
  bool pairSame = true;
  for (int y = 0; y < frame.rasterHeight; ++y) {
    const int a = frame.linePalettes[y];
    const int b = paintedRowPalettes[static_cast<size_t>(y)];
    if (a != pairNow || b != pairBefore) {
      pairNow = a;
      pairBefore = b;
      differing = DifferingColours(frame.LineColours(y), &paintedPalettes[256 * static_cast<size_t>(b)]);
      pairSame = differing == IndexSet{};
      if (!pairSame) differingTable = TableOf(differing);
    }
    const auto row = static_cast<size_t>(y);
    Frame::Columns& paint = changed[row];
    if (frame.lineChangedIn[y] > paintedFrame) {
      // Changed once since the last paint: the pixels that change touched; more often, all.
      const Frame::Columns touched = frame.lineChangedColumns[y];
      paint = frame.lineChangedBefore[y] > paintedFrame
                  ? wholeRow
                  : Frame::Columns{std::min(touched.first, wholeRow.last), std::min(touched.last, wholeRow.last)};
    }
    if (pairSame || paint == wholeRow) continue;
    // New colours: where the pixels kept their indices, those that show a changed colour.
    // The indices a row shows are worth knowing once it stays as it is (the last two paints
    // found it so), to pass over a row that shows none of the changed colours; a row that
    // changes often is looked at instead.
    const bool stays = frame.lineChangedIn[y] <= paintedBefore;
    const std::array<IndexSet, kParts>* used = stays ? &UsedIndices(frame, y) : nullptr;
    const uint8_t* pixels = frame.raster + row * frame.rasterStride;
    for (size_t p = 0; p < kParts; ++p) {
      if (used != nullptr && !Intersect((*used)[p], differing)) continue;
      const Frame::Columns showing = PixelsShowing(pixels, parts[p], differingTable);
      if (showing.Empty()) continue;
      if (p == kPicture) {
        paint = paint.With(showing);
        continue;
      }
      if (!bordersChanged) {
        for (std::vector<Frame::Columns>& side : borderChanges) side.assign(height, Frame::Columns{});
        bordersChanged = true;
      }
      borderChanges[p == kLeftBorder ? 0 : 1][row] = showing;
    }
  }
}

const std::array<WindowPainter::IndexSet, WindowPainter::kParts>& WindowPainter::UsedIndices(const Frame& frame, int y) {
  const auto row = static_cast<size_t>(y);
  // Taken from the row as it was in a frame, the sets hold until the row's indices change.
  if (usedIndicesOf[row] != kNotYet && frame.lineChangedIn[y] <= usedIndicesOf[row]) return usedIndices[row];
  std::array<IndexSet, kParts>& used = usedIndices[row];
  const uint8_t* pixels = frame.raster + row * frame.rasterStride;
  for (size_t p = 0; p < kParts; ++p) used[p] = IndicesIn(pixels, parts[p]);
  usedIndicesOf[row] = frame.number;
  return used;
}

void WindowPainter::Remember(const Frame& frame) {
  painted = true;
  paintedBefore = paintedFrame;
  paintedFrame = frame.number;
  paintedWidth = frame.rasterWidth;
  paintedHeight = frame.rasterHeight;
  paintedPalettes.assign(frame.palettes, frame.palettes + 256 * static_cast<size_t>(frame.paletteCount));
  paintedRowPalettes.assign(frame.linePalettes, frame.linePalettes + frame.rasterHeight);
}

PictureRect WindowPainter::PaintFitted(const Frame& frame, const Canvas& canvas, bool everything) {
  const PictureRect dest = FitPicture(frame.rasterWidth, frame.rasterHeight, std::max(1, frame.activeWidth),
                                      std::max(1, frame.activeHeight), canvas.width, canvas.height, aspect);
  const Geometry geometry{frame.rasterWidth, frame.rasterHeight, frame.activeWidth, frame.activeHeight,
                          canvas.width,      canvas.height,      canvas.pitch,      canvas.pixels};
  uint32_t* at = canvas.pixels + static_cast<ptrdiff_t>(dest.y) * canvas.pitch + dest.x;
  if (everything || geometry != scaledFor) {
    scaler.Configure(frame.rasterWidth, frame.rasterHeight, dest.width, dest.height, nearestFilter, look);
    for (int y = 0; y < canvas.height; ++y) std::fill_n(canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch, canvas.width, 0u);
    scaledFor = geometry;
    scaler.Scale(PictureView::Of(frame), nullptr, at, canvas.pitch);
    return PictureRect{0, 0, canvas.width, canvas.height};
  }
  PictureRect area = scaler.Scale(PictureView::Of(frame), &changed, at, canvas.pitch);
  for (size_t side = 0; side < borderChanges.size() && bordersChanged; ++side) {
    area = Union(area, scaler.Scale(PictureView::Of(frame), &borderChanges[side], at, canvas.pitch, true));
  }
  if (area.height == 0) return PictureRect{};
  return PictureRect{dest.x + area.x, dest.y + area.y, area.width, area.height};
}

PictureRect WindowPainter::PaintNative(const Frame& frame, bool everything) {
  const PictureView view = PictureView::Of(frame);
  native.resize(static_cast<size_t>(view.width) * view.height);
  int first = view.height;
  int last = 0;
  for (int y = 0; y < view.height; ++y) {
    const auto row = static_cast<size_t>(y);
    const bool borderChanged = bordersChanged && (!borderChanges[0][row].Empty() || !borderChanges[1][row].Empty());
    if (!everything && changed[row].Empty() && !borderChanged) continue;
    view.RowRgb(y, 0, view.width, native.data() + static_cast<size_t>(y) * view.width);
    first = std::min(first, y);
    last = y + 1;
  }
  return PictureRect{0, first, view.width, std::max(0, last - first)};
}
