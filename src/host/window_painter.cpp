#include "host/window_painter.h"

#include <algorithm>
#include <cstddef>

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

// The pixels of a row from the first to the last that shows one of the indices, looked for
// eight at a time (the lookups independent of each other).
Frame::Columns PixelsShowing(const uint8_t* row, int width, const IndexTable& indices) {
  const auto anyOfEight = [&](int x) {
    unsigned any = 0;
    for (int i = 0; i < 8; ++i) any |= indices[row[x + i]];
    return any != 0;
  };
  int first = 0;
  while (first + 8 <= width && !anyOfEight(first)) first += 8;
  while (first < width && indices[row[first]] == 0) ++first;
  if (first == width) return {};
  int last = width;
  while (last - 8 >= first && !anyOfEight(last - 8)) last -= 8;
  while (indices[row[last - 1]] == 0) --last;
  return {static_cast<uint16_t>(first), static_cast<uint16_t>(last)};
}

}  // namespace

PictureRect WindowPainter::Paint(const Frame& frame, const Canvas& canvas, bool everything) {
  const bool newSize = frame.rasterWidth != paintedWidth || frame.rasterHeight != paintedHeight;
  if (newSize) {
    usedIndices.assign(static_cast<size_t>(frame.rasterHeight), IndexSet{});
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
  changed.assign(static_cast<size_t>(frame.rasterHeight), Frame::Columns{});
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
    Frame::Columns& row = changed[static_cast<size_t>(y)];
    if (frame.lineChangedIn[y] > paintedFrame) {
      // Changed once since the last paint: the pixels that change touched; more often, all.
      const Frame::Columns touched = frame.lineChangedColumns[y];
      row = frame.lineChangedBefore[y] > paintedFrame
                ? wholeRow
                : Frame::Columns{std::min(touched.first, wholeRow.last), std::min(touched.last, wholeRow.last)};
    }
    if (pairSame || row.last - row.first == frame.rasterWidth) continue;
    // New colours: in a row whose indices changed, all of it is painted again; in one that did
    // not, the pixels that show a changed colour, if the row shows any.
    if (!row.Empty()) {
      row = wholeRow;
    } else if (Intersect(UsedIndices(frame, y), differing)) {
      row = PixelsShowing(frame.raster + static_cast<size_t>(y) * frame.rasterStride, frame.rasterWidth, differingTable);
    }
  }
}

const WindowPainter::IndexSet& WindowPainter::UsedIndices(const Frame& frame, int y) {
  const auto row = static_cast<size_t>(y);
  // Taken from the row as it was in a frame, the set holds until the row's indices change.
  if (usedIndicesOf[row] != kNotYet && frame.lineChangedIn[y] <= usedIndicesOf[row]) return usedIndices[row];
  IndexSet& used = usedIndices[row];
  used = IndexSet{};
  const uint8_t* pixels = frame.raster + row * frame.rasterStride;
  for (int x = 0; x < frame.rasterWidth; ++x) used[pixels[x] / 64] |= uint64_t{1} << (pixels[x] % 64);
  usedIndicesOf[row] = frame.number;
  return used;
}

void WindowPainter::Remember(const Frame& frame) {
  painted = true;
  paintedFrame = frame.number;
  paintedWidth = frame.rasterWidth;
  paintedHeight = frame.rasterHeight;
  paintedPalettes.assign(frame.palettes, frame.palettes + 256 * static_cast<size_t>(frame.paletteCount));
  paintedRowPalettes.assign(frame.linePalettes, frame.linePalettes + frame.rasterHeight);
}

PictureRect WindowPainter::PaintFitted(const Frame& frame, const Canvas& canvas, bool everything) {
  const PictureRect dest = FitPicture(frame.rasterWidth, frame.rasterHeight, std::max(1, frame.activeWidth),
                                      std::max(1, frame.activeHeight), canvas.width, canvas.height);
  const Geometry geometry{frame.rasterWidth, frame.rasterHeight, frame.activeWidth, frame.activeHeight,
                          canvas.width,      canvas.height,      canvas.pitch,      canvas.pixels};
  uint32_t* at = canvas.pixels + static_cast<ptrdiff_t>(dest.y) * canvas.pitch + dest.x;
  if (everything || geometry != scaledFor) {
    scaler.Configure(frame.rasterWidth, frame.rasterHeight, dest.width, dest.height, nearestFilter);
    for (int y = 0; y < canvas.height; ++y) std::fill_n(canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch, canvas.width, 0u);
    scaledFor = geometry;
    scaler.Scale(PictureView::Of(frame), nullptr, at, canvas.pitch);
    return PictureRect{0, 0, canvas.width, canvas.height};
  }
  const PictureRect area = scaler.Scale(PictureView::Of(frame), &changed, at, canvas.pitch);
  if (area.height == 0) return PictureRect{};
  return PictureRect{dest.x + area.x, dest.y + area.y, area.width, area.height};
}

PictureRect WindowPainter::PaintNative(const Frame& frame, bool everything) {
  const PictureView view = PictureView::Of(frame);
  native.resize(static_cast<size_t>(view.width) * view.height);
  int first = view.height;
  int last = 0;
  for (int y = 0; y < view.height; ++y) {
    if (!everything && changed[static_cast<size_t>(y)].Empty()) continue;
    view.RowRgb(y, 0, view.width, native.data() + static_cast<size_t>(y) * view.width);
    first = std::min(first, y);
    last = y + 1;
  }
  return PictureRect{0, first, view.width, std::max(0, last - first)};
}
