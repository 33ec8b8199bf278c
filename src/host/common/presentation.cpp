/*
 * Picks which frames a screen refresh shows and with what weights. Blend shares the interval since
 * the previous refresh among the frames that covered it; the other modes take the one frame on
 * screen at the refresh.
 */
#include "host/common/presentation.h"

#include <algorithm>

namespace {

// The frame on screen at ns: the last one gone up at or before it.
std::optional<size_t> FrameAt(std::span<const uint64_t> frameNs, uint64_t ns) {
  // Needs frameNs in ascending order; of frames with equal times the last wins.
  const auto after = std::upper_bound(frameNs.begin(), frameNs.end(), ns);
  if (after == frameNs.begin()) return std::nullopt;
  return static_cast<size_t>(after - frameNs.begin() - 1);
}

std::vector<FrameShare> Covering(std::span<const uint64_t> frameNs, uint64_t fromNs, uint64_t toNs) {
  std::vector<FrameShare> shares;
  const std::optional<size_t> last = FrameAt(frameNs, toNs);
  // Returning here also ensures frameNs is not empty before front() is read.
  if (!last) return shares;
  // The interval from the first frame's moment on, if the show started within it.
  const uint64_t start = std::max(fromNs, frameNs.front());
  const std::optional<size_t> first = FrameAt(frameNs, start);
  if (toNs <= start) return {{*last, 1.0}};
  const double length = static_cast<double>(toNs - start);
  // With frames at 0, 10 and 20, the interval from 5 to 15 gives frames 0 and 1 half each. A frame
  // that went up exactly at toNs gets no share.
  for (size_t f = *first; f <= *last; ++f) {
    const uint64_t from = std::max(start, frameNs[f]);
    const uint64_t to = f == *last ? toNs : std::min(toNs, frameNs[f + 1]);
    if (to > from) shares.push_back({f, static_cast<double>(to - from) / length});
  }
  return shares;
}

}  // namespace

std::optional<Presentation> PresentationNamed(std::string_view name) {
  if (name == "exact") return Presentation::Exact;
  if (name == "nearest") return Presentation::Nearest;
  if (name == "blend") return Presentation::Blend;
  return std::nullopt;
}

std::vector<FrameShare> PresentedFrames(Presentation how, std::span<const uint64_t> frameNs, uint64_t previousNs,
                                        uint64_t refreshNs) {
  if (how == Presentation::Blend && previousNs < refreshNs) return Covering(frameNs, previousNs, refreshNs);
  const std::optional<size_t> shown = FrameAt(frameNs, refreshNs);
  if (!shown) return {};
  return {{*shown, 1.0}};
}
