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
  for (WideRow& w : wide) w = WideRow{-1, std::vector<uint32_t>(columns.size(), 0)};
}

void SharpScaler::ScaleRow(const uint8_t* source, const uint32_t* colours, uint32_t* out) const {
  for (const Run& r : columnRuns) {
    const uint32_t a = colours[source[r.index]];
    if (r.weight == 0) {
      out = std::fill_n(out, r.count, a);
    } else {
      *out++ = Blend(a, colours[source[std::min(r.index + 1, sourceWidth - 1)]], r.weight);
    }
  }
}

const uint32_t* SharpScaler::Widened(const IndexedPicture& source, int row, int keep) {
  for (const WideRow& w : wide) {
    if (w.row == row) return w.pixels.data();
  }
  WideRow& w = wide[0].row == keep ? wide[1] : wide[0];
  ScaleRow(source.Row(row), source.RowColours(row), w.pixels.data());
  w.row = row;
  return w.pixels.data();
}

void SharpScaler::FindRepeatedRows(const IndexedPicture& source) {
  firstOfRun.resize(static_cast<size_t>(sourceHeight));
  for (int y = 0; y < sourceHeight; ++y) {
    const bool repeat = y > 0 && source.rowPalettes[static_cast<size_t>(y)] == source.rowPalettes[static_cast<size_t>(y) - 1] &&
                        std::memcmp(source.Row(y), source.Row(y - 1), static_cast<size_t>(sourceWidth)) == 0;
    firstOfRun[static_cast<size_t>(y)] = repeat ? firstOfRun[static_cast<size_t>(y) - 1] : y;
  }
}

SharpScaler::Rows SharpScaler::Scale(const IndexedPicture& source, const IndexedPicture* previous, uint32_t* destination,
                                     int pitch) {
  const std::vector<bool> changed = previous != nullptr ? ChangedRows(source, *previous)
                                                        : std::vector<bool>(static_cast<size_t>(sourceHeight), true);
  FindRepeatedRows(source);
  for (WideRow& w : wide) w.row = -1;
  Rows written{static_cast<int>(rows.size()), 0};
  const size_t width = columns.size();
  for (size_t y = 0; y < rows.size(); ++y, destination += pitch) {
    const Tap& r = rows[y];
    const int next = std::min(r.index + 1, sourceHeight - 1);
    if (!changed[static_cast<size_t>(r.index)] && (r.weight == 0 || !changed[static_cast<size_t>(next)])) continue;
    written.first = std::min(written.first, static_cast<int>(y));
    written.last = static_cast<int>(y) + 1;
    const int upperRow = firstOfRun[static_cast<size_t>(r.index)];
    const int lowerRow = firstOfRun[static_cast<size_t>(next)];
    const uint32_t* upper = Widened(source, upperRow, lowerRow);
    if (r.weight == 0 || lowerRow == upperRow) {
      std::memcpy(destination, upper, width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* lower = Widened(source, lowerRow, upperRow);
    for (size_t x = 0; x < width; ++x) destination[x] = Blend(upper[x], lower[x], r.weight);
  }
  return written;
}
