// The window's presentation model for the page: which of the show's frames a refresh shows,
// and in what shares, from the frames' moments on the page's clock.
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/common/presentation.h"

namespace {

constexpr int kMostFrames = 64;  // more frames than the page keeps
double MomentsMs[kMostFrames] = {};
double Shares[2 * kMostFrames] = {};

uint64_t Ns(double ms) { return ms <= 0 ? 0 : static_cast<uint64_t>(std::llround(ms * 1e6)); }

}  // namespace

extern "C" {

// Where the page writes the moments of the frames it keeps, in milliseconds, ascending.
EMSCRIPTEN_KEEPALIVE double* WebPresentMoments() { return MomentsMs; }
// Where WebPresentedFrames puts its shares: pairs of a frame's index and its weight.
EMSCRIPTEN_KEEPALIVE double* WebPresentShares() { return Shares; }

// The shares of the refresh at atMs, the one before having been at fromMs, for count frames
// whose moments are in WebPresentMoments; how: 0 exact, 1 nearest, 2 blend. Returns their number.
EMSCRIPTEN_KEEPALIVE int WebPresentedFrames(int how, int count, double fromMs, double atMs) {
  std::vector<uint64_t> frameNs;
  for (int f = 0; f < count && f < kMostFrames; ++f) frameNs.push_back(Ns(MomentsMs[f]));
  const std::vector<FrameShare> shares = PresentedFrames(static_cast<Presentation>(how), frameNs, Ns(fromMs), Ns(atMs));
  for (size_t s = 0; s < shares.size(); ++s) {
    Shares[2 * s] = static_cast<double>(shares[s].frame);
    Shares[2 * s + 1] = shares[s].weight;
  }
  return static_cast<int>(shares.size());
}

}  // extern "C"
