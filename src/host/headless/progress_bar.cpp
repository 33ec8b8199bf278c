/*
 * Draws progress on stderr as one line that is overwritten in place. Update derives the fraction
 * from virtual time and the time left from wall time, ProgressLine formats them, and Done blanks
 * the line if one is showing.
 */
#include "host/headless/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 30;
constexpr uint64_t kRedrawNs = 250'000'000;

}  // namespace

std::string ProgressLine(double fraction, double secondsLeft) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * kBarWidth);
  std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] ";
  char text[64];
  const int percent = static_cast<int>(fraction * 100);
  if (secondsLeft < 0) {
    std::snprintf(text, sizeof text, "%3d%%", percent);
  } else {
    const long left = std::lround(secondsLeft);
    std::snprintf(text, sizeof text, "%3d%%  %ld:%02ld left", percent, left / 60, left % 60);
  }
  return line + text;
}

void ProgressBar::Update(uint64_t nowNs, uint64_t wallNs) {
  if (total == 0) return;
  if (startWallNs == 0) startWallNs = wallNs;
  if (shown && wallNs - shownWallNs < kRedrawNs) return;
  const double fraction = std::min(1.0, static_cast<double>(nowNs) / static_cast<double>(total));
  const double elapsed = static_cast<double>(wallNs - startWallNs) / 1e9;
  // Wall time so far, times the part left over the part done: 10 s at 0.25 gives 10 * 0.75 / 0.25
  // = 30 s. Up to 1% done it stays unknown.
  const double left = fraction > 0.01 ? elapsed * (1 - fraction) / fraction : -1;
  std::fputs(ProgressLine(fraction, left).c_str(), stderr);
  std::fflush(stderr);
  shown = true;
  shownWallNs = wallNs;
}

void ProgressBar::Done() {
  if (!shown) return;
  // Three characters of frame and up to 21 of text are covered.
  std::fputs(("\r" + std::string(kBarWidth + 24, ' ') + "\r").c_str(), stderr);
  std::fflush(stderr);
  shown = false;
}
