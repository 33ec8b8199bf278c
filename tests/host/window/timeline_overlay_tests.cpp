// The timeline bar and the hotkey table the window draws over the picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/window/timeline_overlay.h"

namespace {

constexpr uint32_t kUntouched = 0x123456;

TEST(TimelineOverlay, TheBarsEndsAreTheShowsFirstAndLastFrames) {
  for (const PictureRect bar : {TimelineBarArea(328, 248), TimelineBarArea(1920, 1080), PictureRect{10, 0, 2, 5}}) {
    EXPECT_EQ(TimelineFrameAt(bar, bar.x, 19932), 0u);
    EXPECT_EQ(TimelineFrameAt(bar, bar.x - 50, 19932), 0u);
    EXPECT_EQ(TimelineFrameAt(bar, bar.x + bar.width - 1, 19932), 19931u);
    EXPECT_EQ(TimelineFrameAt(bar, bar.x + bar.width + 50, 19932), 19931u);
    uint64_t before = 0;
    for (int x = bar.x; x < bar.x + bar.width; ++x) {
      const uint64_t frame = TimelineFrameAt(bar, x, 19932);
      EXPECT_GE(frame, before) << x;
      before = frame;
    }
  }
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
    if (line == "| Hotkey | Effect |") {
      inTable = true;
    } else if (inTable && line.starts_with("| ") && !line.starts_with("|---")) {
      rows.push_back(WithoutBackticks(line));
    } else if (inTable && !line.starts_with("|")) {
      break;
    }
  }
  std::vector<std::string> shown;
  for (const HotkeyRow& row : Hotkeys()) shown.push_back(std::string("| ") + row.keys + " | " + row.action + " |");
  EXPECT_EQ(rows, shown);
}

}  // namespace
