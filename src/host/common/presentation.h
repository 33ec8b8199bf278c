// How a display that refreshes on its own clock shows the show's frames: which frames each
// refresh shows, and in what shares, for each way of presenting them. The show's timeline is
// the same whatever is presented; only what each refresh shows of it differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

enum class Presentation {
  Exact,    // each frame flipped at its own moment: a refresh shows the last one flipped
  Nearest,  // at each refresh, the frame on screen at that moment
  Blend,    // at each refresh, the frames on screen since the last, mixed by how long each was
};

std::optional<Presentation> PresentationNamed(std::string_view name);

struct FrameShare {
  size_t frame = 0;   // index into the show's frame moments
  double weight = 0;  // its share of the refresh; a refresh's shares add up to 1
};

// frameNs: the moments the show's frames go on screen, ascending; each stays until the next.
// What the refresh at refreshNs shows, the refresh before it having been at previousNs:
// nothing before the first frame. Exact and Nearest show the frame on screen at refreshNs (on
// a display that takes each flip at once, as a variable-refresh one does, Exact's refreshes
// are the frames' own moments); Blend every frame on screen during the interval from
// previousNs to refreshNs, weighed by the time it was there.
std::vector<FrameShare> PresentedFrames(Presentation how, std::span<const uint64_t> frameNs, uint64_t previousNs,
                                        uint64_t refreshNs);
