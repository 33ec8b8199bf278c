#include "host/window_painter.h"

#include <algorithm>
#include <cstddef>

namespace {

// Whether the pixels show the same in both palettes.
bool SameColours(const uint8_t* pixels, int width, const uint32_t* a, const uint32_t* b) {
  for (int x = 0; x < width; ++x) {
    if (a[pixels[x]] != b[pixels[x]]) return false;
  }
  return true;
}

}  // namespace

PictureRect WindowPainter::Paint(const Frame& frame, const Canvas& canvas, bool everything) {
  everything = everything || !painted || frame.lineChangedIn == nullptr || frame.rasterWidth != paintedWidth ||
               frame.rasterHeight != paintedHeight;
  if (!everything) FindChangedRows(frame);
  const PictureRect drawn = canvas.pixels != nullptr ? PaintFitted(frame, canvas, everything) : PaintNative(frame, everything);
  Remember(frame);
  return drawn;
}

void WindowPainter::FindChangedRows(const Frame& frame) {
  changed.assign(static_cast<size_t>(frame.rasterHeight), true);
  // Rows mostly share one palette per frame: compare each pair of palettes once.
  int pairNow = -1;
  int pairBefore = -1;
  bool pairSame = false;
  for (int y = 0; y < frame.rasterHeight; ++y) {
    if (frame.lineChangedIn[y] > paintedFrame) continue;
    const int a = frame.linePalettes[y];
    const int b = paintedRowPalettes[static_cast<size_t>(y)];
    const uint32_t* before = &paintedPalettes[256 * static_cast<size_t>(b)];
    if (a != pairNow || b != pairBefore) {
      pairNow = a;
      pairBefore = b;
      pairSame = std::equal(frame.LineColours(y), frame.LineColours(y) + 256, before);
    }
    const uint8_t* row = frame.raster + static_cast<size_t>(y) * frame.rasterStride;
    changed[static_cast<size_t>(y)] = !pairSame && !SameColours(row, frame.rasterWidth, frame.LineColours(y), before);
  }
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
  const SharpScaler::Rows rows = scaler.Scale(PictureView::Of(frame), &changed, at, canvas.pitch);
  return PictureRect{dest.x, dest.y + rows.first, dest.width, std::max(0, rows.last - rows.first)};
}

PictureRect WindowPainter::PaintNative(const Frame& frame, bool everything) {
  const PictureView view = PictureView::Of(frame);
  native.resize(static_cast<size_t>(view.width) * view.height);
  int first = view.height;
  int last = 0;
  for (int y = 0; y < view.height; ++y) {
    if (!everything && !changed[static_cast<size_t>(y)]) continue;
    view.RowRgb(y, native.data() + static_cast<size_t>(y) * view.width);
    first = std::min(first, y);
    last = y + 1;
  }
  return PictureRect{0, first, view.width, std::max(0, last - first)};
}
