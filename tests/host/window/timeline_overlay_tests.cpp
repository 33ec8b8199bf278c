// The timeline bar and the hotkey table the window draws over the picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/window/timeline_overlay.h"

namespace {

// Marks a pixel no drawing has reached: the drawing tests fill a canvas with it and then look for
// what changed. A pixel drawn in exactly this colour would pass for untouched, so it has to stay a
// colour that neither the bar nor the help uses.
constexpr uint32_t kUntouched = 0x123456;

TEST(TimelineOverlay, TheBarsEndsAreTheShowsFirstAndLastFrames) {
  // The last bar is the narrowest that still has two ends: its column 10 must give frame 0 and
  // column 11 frame 19931, with nothing between.
  for (const PictureRect bar : {TimelineBarArea(328, 248), TimelineBarArea(1920, 1080), PictureRect{10, 0, 2, 5}}) {
    EXPECT_EQ(TimelineFrameAt(bar, bar.x, 19932), 0u);
    // A pointer beyond either end is held to that end's frame, so a drag that leaves the bar still
    // gives a frame of the show.
    EXPECT_EQ(TimelineFrameAt(bar, bar.x - 50, 19932), 0u);
    EXPECT_EQ(TimelineFrameAt(bar, bar.x + bar.width - 1, 19932), 19931u);
    EXPECT_EQ(TimelineFrameAt(bar, bar.x + bar.width + 50, 19932), 19931u);
    // Going right may repeat a frame where the bar has more columns than frames, but must not go
    // back.
    uint64_t before = 0;
    for (int x = bar.x; x < bar.x + bar.width; ++x) {
      const uint64_t frame = TimelineFrameAt(bar, x, 19932);
      EXPECT_GE(frame, before) << x;
      before = frame;
    }
  }
  // With no frames there is no last frame to hold to: a count of 0 less 1 would wrap round in
  // unsigned arithmetic.
  EXPECT_EQ(TimelineFrameAt(TimelineBarArea(328, 248), 100, 0), 0u) << "no timeline yet";
}

// Each draws inside the area it returns, and nowhere else.
TEST(TimelineOverlay, DrawsOnlyInsideTheAreaItReturns) {
  TimelineView view;
  view.scenes = {{0, "shell"}, {1, "opening"}, {840, "dots"}, {6522, "wobble"}};
  view.frameCount = 19932;
  view.frame = 7000;
  view.timeNs = 101'000'000'000;
  view.paused = true;
  // 40x10 is there for the edges: too small for the text, it shows whether drawing is cut off at
  // the canvas.
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{328, 248}, {656, 497}, {1920, 1080}, {40, 10}}) {
    for (const bool help : {false, true}) {
      std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, kUntouched);
      const Canvas canvas{pixels.data(), width, height, width};
      const PictureRect area = help ? DrawHotkeyHelp(canvas) : DrawTimelineBar(canvas, view);
      ASSERT_GT(area.width, 0);
      size_t drawn = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (pixels[static_cast<size_t>(y) * width + x] == kUntouched) continue;
          ++drawn;
          ASSERT_TRUE(x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
              << width << "x" << height << (help ? " help" : " bar") << " at " << x << "," << y;
        }
      }
      EXPECT_GT(drawn, 0u);
      if (!help) {
        EXPECT_EQ(area.y + area.height, height) << "the bar lies over the lower border";
      }
    }
  }
}

// The time and frame never cover the scenes' names, those of the last scenes at the bar's
// right end included: the bar itself is the same whatever they say.
TEST(TimelineOverlay, TheTimeAndFrameKeepClearOfTheScenesNames) {
  TimelineView view;
  view.scenes = {{0, "shell"}, {1, "opening"}, {840, "dots"}, {6522, "wobble"}, {7061, "cube"}, {8215, "balls"},
                 {10706, "credits"}, {11792, "water"}, {14555, "endscroll"}};
  view.frameCount = 19932;
  view.frame = 19000;
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{328, 248}, {656, 497}, {984, 746}, {1920, 1080}}) {
    std::vector<uint32_t> pictures[2];
    for (const bool paused : {false, true}) {
      view.paused = paused;
      // The pictures differ in both state and time: the first runs at 9 s, the second is paused at
      // 283 s.
      view.timeNs = paused ? 283'000'000'000 : 9'000'000'000;  // the text's length changes too
      std::vector<uint32_t>& pixels = pictures[paused ? 1 : 0];
      pixels.assign(static_cast<size_t>(width) * height, kUntouched);
      DrawTimelineBar(Canvas{pixels.data(), width, height, width}, view);
    }
    const PictureRect bar = TimelineBarArea(width, height);
    // Just the bar's own rows are compared, as the time and frame stand above them and do differ.
    for (int y = bar.y; y < bar.y + bar.height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t at = static_cast<size_t>(y) * width + x;
        ASSERT_EQ(pictures[0][at], pictures[1][at]) << width << "x" << height << " at " << x << "," << y;
      }
    }
    // The column where frame 14555 falls when frame 19931 is the bar's last, plus 3 for the name's
    // inset: on a bar 328 wide, 14555 * 327 / 19931 = 238, so 241. It leaves out bar.x, so it
    // holds for a bar that begins at column 0.
    const int labelX = 3 + static_cast<int>(14555ull * (bar.width - 1) / 19931);
    size_t lit = 0;
    for (int y = bar.y; y < bar.y + bar.height; ++y) {
      // Counts exact matches of the names' colour, so a change of that colour in the drawing has
      // to be made here too.
      for (int x = labelX; x < labelX + 8; ++x) lit += pictures[0][static_cast<size_t>(y) * width + x] == 0xf0f0f0 ? 1 : 0;
    }
    EXPECT_GT(lit, 0u) << width << "x" << height << ": the last scene's name begins at its segment";
    EXPECT_NE(pictures[0][static_cast<size_t>(bar.y - 1) * width + width - 2], kUntouched) << "the time's tab above the bar";
  }
}

std::string WithoutBackticks(std::string text) {
  std::erase(text, '`');
  return text;
}

// The README's table of hotkeys is the one the window shows.
TEST(TimelineOverlay, TheReadmeListsTheHotkeysTheHelpShows) {
  std::ifstream readme(std::string(UNCHAINED_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(readme.good());
  std::vector<std::string> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    // The table is found by its exact heading. The dashes under it match neither branch below, so
    // they are passed over without ending the table.
    if (line == "| Hotkey | Effect |") {
      inTable = true;
    } else if (inTable && line.starts_with("| ") && !line.starts_with("|---")) {
      rows.push_back(WithoutBackticks(line));
    } else if (inTable && !line.starts_with("|")) {
      break;
    }
  }
  std::vector<std::string> shown;
  // Each row is put together as Markdown with one space around each cell, so README cells padded
  // to line up would not match. Order and number of rows count as well as the words.
  for (const HotkeyRow& row : Hotkeys()) shown.push_back(std::string("| ") + row.keys + " | " + row.action + " |");
  EXPECT_EQ(rows, shown);
}

}  // namespace
