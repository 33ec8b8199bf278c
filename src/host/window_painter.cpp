#include "host/window_painter.h"

#include <algorithm>
#include <cstddef>

void WindowPainter::Take(const Frame& frame) {
  const bool sameSize = kept.width == frame.rasterWidth && kept.height == frame.rasterHeight;
  kept.Update(frame, &changedRows);
  if (!sameSize || unpainted.size() != changedRows.size()) {
    unpainted.assign(changedRows.size(), true);
  } else {
    for (size_t y = 0; y < unpainted.size(); ++y) unpainted[y] = unpainted[y] || changedRows[y];
  }
  activeWidth = std::max(1, frame.activeWidth);
  activeHeight = std::max(1, frame.activeHeight);
}

PictureRect WindowPainter::Place(int outWidth, int outHeight) const {
  return FitPicture(kept.width, kept.height, activeWidth, activeHeight, outWidth, outHeight);
}

PictureRect WindowPainter::Paint(const Canvas& canvas, bool everything) {
  if (kept.pixels.empty()) return PictureRect{};
  const PictureRect drawn = canvas.pixels != nullptr ? PaintFitted(canvas, everything) : PaintNative(everything);
  std::fill(unpainted.begin(), unpainted.end(), false);
  return drawn;
}

PictureRect WindowPainter::PaintFitted(const Canvas& canvas, bool everything) {
  const PictureRect dest = Place(canvas.width, canvas.height);
  const Geometry geometry{kept.width, kept.height, dest.x, dest.y, dest.width, dest.height,
                          canvas.width, canvas.height, canvas.pitch, canvas.pixels};
  if (everything || geometry != paintedFor) {
    scaler.Configure(kept.width, kept.height, dest.width, dest.height, nearestFilter);
    for (int y = 0; y < canvas.height; ++y) std::fill_n(canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch, canvas.width, 0u);
    paintedFor = geometry;
    scaler.Scale(kept, nullptr, canvas.pixels + static_cast<ptrdiff_t>(dest.y) * canvas.pitch + dest.x, canvas.pitch);
    return PictureRect{0, 0, canvas.width, canvas.height};
  }
  const SharpScaler::Rows rows =
      scaler.Scale(kept, &unpainted, canvas.pixels + static_cast<ptrdiff_t>(dest.y) * canvas.pitch + dest.x, canvas.pitch);
  return PictureRect{dest.x, dest.y + rows.first, dest.width, std::max(0, rows.last - rows.first)};
}

PictureRect WindowPainter::PaintNative(bool everything) {
  const size_t size = static_cast<size_t>(kept.width) * kept.height;
  if (native.size() != size) {
    native.assign(size, 0);
    everything = true;
  }
  int first = kept.height;
  int last = 0;
  for (int y = 0; y < kept.height; ++y) {
    if (!everything && !unpainted[static_cast<size_t>(y)]) continue;
    kept.RowRgb(y, native.data() + static_cast<size_t>(y) * kept.width);
    first = std::min(first, y);
    last = y + 1;
  }
  return PictureRect{0, first, kept.width, std::max(0, last - first)};
}
