// What the window draws over the show's picture, never into it: the timeline bar over the
// lower border (the scenes as named segments, the playhead, and the time and frame on a tab
// above it) and the table of hotkeys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/hotkeys.h"
#include "host/common/picture_fit.h"
#include "host/window/window_painter.h"

struct TimelineView {
  struct Segment {
    uint64_t firstFrame = 0;
    std::string name;
  };
  std::vector<Segment> scenes;  // in order, the first from frame 0
  uint64_t frameCount = 0;      // 0: not known yet
  uint64_t frame = 0;
  uint64_t timeNs = 0;
  bool paused = false;
};

// The bar's place on a canvas of that size.
PictureRect TimelineBarArea(int canvasWidth, int canvasHeight);
// The frame a point across the bar stands for.
uint64_t TimelineFrameAt(const PictureRect& bar, int x, uint64_t frameCount);
// Each draws on canvas and returns the area it drew.
PictureRect DrawTimelineBar(const Canvas& canvas, const TimelineView& view);
PictureRect DrawHotkeyHelp(const Canvas& canvas);
