// Where a frame goes in an output of any size: the active picture fills a 4:3 area, as on a
// monitor, whatever its mode, or shows its pixels square; the border around it keeps the same
// pixel shape; centred, letterboxed.
#pragma once

#include <algorithm>
#include <cmath>

enum class PictureAspect {
  Monitor,  // the picture fills 4:3, as every mode did on a VGA monitor
  Square,   // each pixel as wide as it is tall
};

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The smallest rectangle holding both (an empty one holds nothing).
inline PictureRect UnionOf(const PictureRect& a, const PictureRect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const int x = std::min(a.x, b.x);
  const int y = std::min(a.y, b.y);
  return PictureRect{x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

inline PictureRect FitPicture(int rasterWidth, int rasterHeight, int activeWidth, int activeHeight, int outWidth,
                              int outHeight, PictureAspect aspect = PictureAspect::Monitor) {
  const double activeWidthPerHeight =
      aspect == PictureAspect::Square ? static_cast<double>(activeWidth) / std::max(1, activeHeight) : 4.0 / 3.0;
  const double widthPerHeight = activeWidthPerHeight * rasterWidth / std::max(1, activeWidth);
  const double heightPerHeight = static_cast<double>(rasterHeight) / std::max(1, activeHeight);
  const double active = std::min(outHeight / heightPerHeight, outWidth / widthPerHeight);
  const int w = std::min(outWidth, static_cast<int>(std::lround(active * widthPerHeight)));
  const int h = std::min(outHeight, static_cast<int>(std::lround(active * heightPerHeight)));
  return PictureRect{(outWidth - w) / 2, (outHeight - h) / 2, w, h};
}
