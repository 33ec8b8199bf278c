// The window's painting over the whole show: each frame painted over the last, only where
// the frame says rows changed, must show what painting that frame whole shows. Each frame
// that the window paints (not those that say they are unchanged), at the window's size at
// --scale 2 (whole multiples of the raster across) and at one that is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/window/window_painter.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

// A canvas painted frame by frame, and one painted whole at each frame to check it against.
struct CanvasPair {
  CanvasPair(int w, int h) : width(w), height(h) {}
  int width;
  int height;
  WindowPainter painter{false};
  WindowPainter whole{false};
  std::vector<uint32_t> painted = std::vector<uint32_t>(static_cast<size_t>(width) * height);
  std::vector<uint32_t> expected = std::vector<uint32_t>(static_cast<size_t>(width) * height);
  int wrongFrames = 0;
  std::string firstWrong;

  void Paint(const Frame& frame) {
    painter.Paint(frame, Canvas{painted.data(), width, height, width}, false);
    whole.Paint(frame, Canvas{expected.data(), width, height, width}, true);
    if (painted == expected) return;
    if (wrongFrames++ == 0) {
      const auto at = std::mismatch(painted.begin(), painted.end(), expected.begin()).first - painted.begin();
      firstWrong = "frame " + std::to_string(frame.number) + " of " + std::string(MachineScene()) + ", pixel " +
                   std::to_string(at % width) + "," + std::to_string(at / width);
    }
  }
};

class PaintCheckingHost : public MachineHost {
 public:
  void OnFrame(const Frame& frame) override {
    ++frames;
    if (frame.unchanged) return;
    for (CanvasPair& c : canvases) c.Paint(frame);
  }
  bool WantsPixels() const override { return true; }
  bool WantsColours() const override { return true; }
  int frames = 0;
  std::vector<CanvasPair> canvases{CanvasPair(656, 497), CanvasPair(500, 375)};
};

TEST(WindowPaintShow, EveryFramePaintedOverTheLastShowsWhatItDoesPaintedWhole) {
  PaintCheckingHost host;
  MachineConfig config;
  config.host = &host;
  config.commandTail = " PLAY";
  EXPECT_EQ(RunProgram(config, ShowMain), 0);
  EXPECT_GT(host.frames, 19000) << "the whole show";
  for (const CanvasPair& c : host.canvases) {
    EXPECT_EQ(c.wrongFrames, 0) << c.width << "x" << c.height << ", first " << c.firstWrong;
  }
}

}  // namespace
