#include "host/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  if (w == 0) return a;
  const uint32_t keep = 256 - w;
  const uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
  const uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
  return redBlue | green;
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

std::vector<SharpScaler::Run> SharpScaler::Runs(const std::vector<Tap>& taps) {
  std::vector<Run> runs;
  for (const Tap& t : taps) {
    if (t.weight == 0 && !runs.empty() && runs.back().weight == 0 && runs.back().index == t.index) {
      ++runs.back().count;
    } else {
      runs.push_back({t.index, 1, t.weight});
    }
  }
  return runs;
}

void SharpScaler::Configure(int width, int height, int destinationWidth, int destinationHeight, bool nearest) {
  sourceWidth = width;
  sourceHeight = height;
  columns = Taps(width, destinationWidth, nearest);
  columnRuns = Runs(columns);
  rows = Taps(height, destinationHeight, nearest);
  upper.assign(columns.size(), 0);
  lower.assign(columns.size(), 0);
  upperRow = lowerRow = -1;
}

void SharpScaler::ScaleRow(const uint32_t* source, uint32_t* out) const {
  for (const Run& r : columnRuns) {
    const uint32_t a = source[r.index];
    if (r.weight == 0) {
      out = std::fill_n(out, r.count, a);
    } else {
      *out++ = Blend(a, source[std::min(r.index + 1, sourceWidth - 1)], r.weight);
    }
  }
}

SharpScaler::Rows SharpScaler::Scale(const uint32_t* source, const uint32_t* previous, uint32_t* destination, int pitch) {
  const size_t rowPixels = static_cast<size_t>(sourceWidth);
  changed.assign(static_cast<size_t>(sourceHeight), true);
  if (previous != nullptr) {
    for (size_t r = 0; r < changed.size(); ++r) {
      changed[r] = std::memcmp(source + r * rowPixels, previous + r * rowPixels, rowPixels * sizeof(uint32_t)) != 0;
    }
  }
  upperRow = lowerRow = -1;
  Rows written{static_cast<int>(rows.size()), 0};
  const size_t width = columns.size();
  for (size_t y = 0; y < rows.size(); ++y, destination += pitch) {
    const Tap& r = rows[y];
    const int next = std::min(r.index + 1, sourceHeight - 1);
    if (!changed[static_cast<size_t>(r.index)] && (r.weight == 0 || !changed[static_cast<size_t>(next)])) continue;
    written.first = std::min(written.first, static_cast<int>(y));
    written.last = static_cast<int>(y) + 1;
    if (upperRow != r.index) {
      if (lowerRow == r.index) {
        std::swap(upper, lower);
        std::swap(upperRow, lowerRow);
      } else {
        ScaleRow(source + static_cast<size_t>(r.index) * rowPixels, upper.data());
        upperRow = r.index;
      }
    }
    if (r.weight == 0) {
      std::memcpy(destination, upper.data(), width * sizeof(uint32_t));
      continue;
    }
    if (lowerRow != next) {
      ScaleRow(source + static_cast<size_t>(next) * rowPixels, lower.data());
      lowerRow = next;
    }
    for (size_t x = 0; x < width; ++x) destination[x] = Blend(upper[x], lower[x], r.weight);
  }
  return written;
}
