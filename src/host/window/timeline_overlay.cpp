/*
 * Draws the timeline bar and the hotkey table straight into a canvas's pixels, and turns a point
 * on the bar back into a frame. DrawTimelineBar maps frames to columns and TimelineFrameAt maps
 * columns to frames over the same rectangle from TimelineBarArea, so the two scales must change
 * together. All pixels are written by Fill and Dim, which clip to the canvas, so the code above
 * them may pass rectangles that hang over an edge. No state is kept between calls.
 */
#include "host/window/timeline_overlay.h"

#include <algorithm>
#include <cstdio>

#include "data/embedded.h"

namespace {

constexpr uint32_t kBarBack = 0x101018;
constexpr uint32_t kSegmentColours[2] = {0x2c4a6e, 0x3f6a4a};
constexpr uint32_t kPlayed = 0x8fb8e8;
constexpr uint32_t kPlayhead = 0xffffff;
constexpr uint32_t kText = 0xf0f0f0;

// Text scaled by whole multiples with the canvas: 8-pixel glyphs below a 960-pixel-wide canvas.
int TextScale(const Canvas& canvas) { return std::clamp(canvas.width / 480, 1, 3); }

void Fill(const Canvas& canvas, int x, int y, int w, int h, uint32_t colour) {
  const int x0 = std::max(0, x);
  const int y0 = std::max(0, y);
  const int x1 = std::min(canvas.width, x + w);
  const int y1 = std::min(canvas.height, y + h);
  // The pitch counts pixels, not bytes. Taking the larger of x0 and x1 leaves an empty range when
  // the width is negative or the rectangle lies off the canvas.
  for (int row = y0; row < y1; ++row) std::fill(canvas.pixels + row * canvas.pitch + x0, canvas.pixels + row * canvas.pitch + std::max(x0, x1), colour);
}

// Half the picture's brightness, for the help's backdrop: the picture stays visible under it.
void Dim(const Canvas& canvas, int x, int y, int w, int h) {
  for (int row = std::max(0, y); row < std::min(canvas.height, y + h); ++row) {
    uint32_t* line = canvas.pixels + row * canvas.pitch;
    // The shift divides each channel by four and the mask clears the bits that spill in from the
    // channel above: 0xff8040 becomes 0x3f2010.
    for (int col = std::max(0, x); col < std::min(canvas.width, x + w); ++col) line[col] = (line[col] >> 2) & 0x3f3f3f;
  }
}

// Returns the x after the text; clipped to limit.
int DrawText(const Canvas& canvas, int x, int y, const std::string& text, uint32_t colour, int scale, int limit) {
  for (const char c : text) {
    // Only whole characters are drawn: at scale 2, x 100 and limit 115, the text stops.
    if (x + 8 * scale > limit) break;
    // A glyph is 8 bytes, one a row, with the leftmost pixel in the top bit. The mask folds bytes
    // from 128 up onto the first 128 glyphs.
    const unsigned char* glyph = Font8x8Data + (static_cast<unsigned char>(c) & 0x7F) * 8;
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        if ((glyph[gy] & (0x80 >> gx)) != 0) Fill(canvas, x + gx * scale, y + gy * scale, scale, scale, colour);
      }
    }
    x += 8 * scale;
  }
  return x;
}

std::string Moment(const TimelineView& view) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f s  f%llu%s", static_cast<double>(view.timeNs) / 1e9,
                static_cast<unsigned long long>(view.frame), view.paused ? "  paused" : "");
  return text;
}

}  // namespace

PictureRect TimelineBarArea(int canvasWidth, int canvasHeight) {
  // A 480-pixel-high canvas gets a bar of 20, one of 240 gets the minimum of 14, and one of 10 is
  // all bar.
  const int height = std::min(canvasHeight, std::max(14, canvasHeight / 24));
  return PictureRect{0, canvasHeight - height, canvasWidth, height};
}

uint64_t TimelineFrameAt(const PictureRect& bar, int x, uint64_t frameCount) {
  if (frameCount == 0 || bar.width <= 0) return 0;
  // The bar's first pixel is the first frame, its last pixel the last.
  const int across = std::clamp(x - bar.x, 0, bar.width - 1);
  // A single column would make the division below divide by zero.
  if (bar.width == 1) return 0;
  // On 640 pixels and 1000 frames, column 320 gives 320 * 999 / 639 = 500.
  return static_cast<uint64_t>(across) * (frameCount - 1) / static_cast<uint64_t>(bar.width - 1);
}

PictureRect DrawTimelineBar(const Canvas& canvas, const TimelineView& view) {
  const PictureRect bar = TimelineBarArea(canvas.width, canvas.height);
  Fill(canvas, bar.x, bar.y, bar.width, bar.height, kBarBack);
  // A wide, low canvas is held back by the bar: 1440 by 480 would take scale 3, but a bar of 20
  // has room for 2.
  const int scale = std::max(1, std::min(TextScale(canvas), (bar.height - 4) / 8));
  const int textY = bar.y + (bar.height - 8 * scale) / 2;
  if (view.frameCount == 0) {
    DrawText(canvas, bar.x + 4, textY, Moment(view), kText, scale, bar.x + bar.width);
    return bar;
  }
  const auto xOf = [&](uint64_t frame) {
    // At least 1, so that a show of one frame doesn't divide by zero.
    const uint64_t last = std::max<uint64_t>(1, view.frameCount - 1);
    // Rounds down, so a frame may read back a little earlier: frame 500 of 1000 on 640 pixels is
    // column 319, which TimelineFrameAt turns into 498.
    return bar.x + static_cast<int>(std::min(frame, last) * static_cast<uint64_t>(bar.width - 1) / last);
  };
  const int trackY = bar.y + 2;
  const int trackHeight = bar.height - 4;
  for (size_t i = 0; i < view.scenes.size(); ++i) {
    const int x0 = xOf(view.scenes[i].firstFrame);
    // A scene ends where the next begins, so the scenes must be in order.
    const int x1 = i + 1 < view.scenes.size() ? xOf(view.scenes[i + 1].firstFrame) : bar.x + bar.width;
    // The column left over shows the background as a divider between scenes.
    Fill(canvas, x0, trackY, x1 - x0 - 1, trackHeight, kSegmentColours[i % 2]);
    // The played strip stops at the playhead or the scene's end. For scenes still to come the
    // width is zero or less, and Fill draws nothing.
    Fill(canvas, x0, trackY + trackHeight - 2, std::min(x1, xOf(view.frame)) - x0, 2, kPlayed);
    DrawText(canvas, x0 + 3, textY, view.scenes[i].name, kText, scale, x1 - 2);
  }
  // Drawn after the segments to stay on top; at frame 0 its left column is clipped away.
  Fill(canvas, xOf(view.frame) - 1, bar.y, 2, bar.height, kPlayhead);
  // The time and frame sit on a tab above the bar's right end, clear of the scenes' names,
  // unless the canvas has no room above the bar.
  const std::string moment = Moment(view);
  const int momentWidth = static_cast<int>(moment.size()) * 8 * scale + 6;
  const int momentHeight = 8 * scale + 4;
  const int momentX = bar.x + bar.width - momentWidth;
  if (bar.y < momentHeight) {
    Fill(canvas, momentX, trackY, momentWidth, trackHeight, kBarBack);
    DrawText(canvas, momentX + 3, textY, moment, kText, scale, bar.x + bar.width);
    return bar;
  }
  Fill(canvas, momentX, bar.y - momentHeight, momentWidth, momentHeight, kBarBack);
  DrawText(canvas, momentX + 3, bar.y - momentHeight + 2, moment, kText, scale, bar.x + bar.width);
  // The tab's rows are reported at full width, though only their right end is drawn.
  return PictureRect{bar.x, bar.y - momentHeight, bar.width, bar.height + momentHeight};
}

PictureRect DrawHotkeyHelp(const Canvas& canvas) {
  const int scale = TextScale(canvas);
  const int glyph = 8 * scale;
  const int line = 10 * scale;
  size_t keysWidth = 0;
  size_t actionWidth = 0;
  for (const HotkeyRow& row : Hotkeys()) {
    keysWidth = std::max(keysWidth, std::string(row.keys).size());
    actionWidth = std::max(actionWidth, std::string(row.action).size());
  }
  // Keys and actions side by side where they fit, else each action under its keys.
  const int sideBySide = static_cast<int>(keysWidth + actionWidth + 5) * glyph;
  const bool stacked = sideBySide > canvas.width;
  const int linesPerRow = stacked ? 2 : 1;
  // Stacked, actions are indented two characters more than keys. With keys of 10 and actions of 30
  // at scale 1, side by side needs 360 pixels; a canvas of 320 stacks them in 272.
  const int width = std::min(canvas.width, stacked ? static_cast<int>(std::max(keysWidth, actionWidth + 2) + 2) * glyph : sideBySide);
  const int height = std::min(canvas.height, static_cast<int>(Hotkeys().size()) * linesPerRow * line + 2 * line);
  const PictureRect box{(canvas.width - width) / 2, (canvas.height - height) / 2, width, height};
  // This darkens what is already there, so the picture must be painted afresh before each call or
  // the box gets darker every time. The text comes after it to keep its full colour.
  Dim(canvas, box.x, box.y, box.width, box.height);
  int y = box.y + line;
  const int actionX = box.x + (stacked ? 3 : static_cast<int>(keysWidth + 4)) * glyph;
  for (const HotkeyRow& row : Hotkeys()) {
    DrawText(canvas, box.x + glyph, y, row.keys, kText, scale, box.x + box.width);
    if (stacked) y += line;
    DrawText(canvas, actionX, y, row.action, kPlayed, scale, box.x + box.width);
    y += line;
  }
  return box;
}

