// A clip's picture: the mode's own picture of one frame, in the colours of that frame's DAC,
// at the clip's size, and where two such pictures differ.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame.h"

struct ClipRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const ClipRect&) const = default;
};

struct ClipPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // DAC indices, rows packed
  uint32_t colours[256] = {};    // the DAC as 0x00RRGGBB, 8-bit components

  bool operator==(const ClipPicture& other) const;
  uint32_t Colour(int x, int y) const { return colours[indices[static_cast<size_t>(y) * width + x]]; }
};

// The frame's picture (its image and DAC) stretched to width x height by nearest pixels: a
// whole multiple of its own size, or the size of another mode's picture, as a monitor shows
// every mode over the same screen.
void ClipPictureOf(const Frame& frame, int width, int height, ClipPicture* out);

// The smallest rectangle holding every pixel whose colour differs; empty where none does.
ClipRect ChangedRect(const ClipPicture& before, const ClipPicture& after);
