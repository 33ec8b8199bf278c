// The window's --present under a virtual X display, with the inspector opened beside it or
// not: a show that turns its whole picture from red to blue and back at every frame
// shows, at each refresh, one of its frames (exact, nearest) or the frames the refresh covers
// mixed in linear light (blend).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child_process_support.h"
#include "host/cli/options.h"
#include "host/common/crt_look.h"
#include "host/window/window.h"
#include "mid_frame_colours.h"
#include "scratch_dir.h"
#include "shell/keyboard_filter.h"
#include "text_file_support.h"
#include "video/video_modes.h"
#include "xvfb_support.h"

namespace {

constexpr const char* kShownTitle = "unchained - ";
constexpr int kWindowShownMs = 180000;
constexpr int kEndMs = 60000;
constexpr int kCaptures = 6;

void RedBlueScene() {
  InstallKeyboardFilter();
  SetMode320x200();
  for (uint32_t i = 0;; ++i) {
    WaitRetrace();
    if (i % 2 == 0) {
      SetColourZero(63, 0, 0);
    } else {
      SetColourZero(0, 0, 63);
    }
  }
}

// The window's pixel at its centre, as 0xRRGGBB, from a capture of it; -1 if none was had.
long CentrePixel(const std::string& display, unsigned long window, const std::string& capture) {
  if (!CaptureWindow(display, window, capture)) return -1;
  const std::string pixel = CommandOutput("convert '" + capture + "' -gravity center -crop 1x1+0+0 +repage -format '%[hex:p{0,0}]' info:");
  return pixel.size() >= 6 ? std::stol(pixel.substr(0, 6), nullptr, 16) : -1;
}

struct PresentCase {
  Presentation how;
  bool inspector;  // open beside the window all along
  const char* name;
};

class WindowPresent : public testing::TestWithParam<PresentCase> {};

TEST_P(WindowPresent, ShowsOneFrameOrTheMixOfTheFramesItCovers) {
  const PresentCase c = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess shown([&display, &c] {
    setenv("DISPLAY", display.Name().c_str(), 1);
    if (!WindowAvailable()) return 10;
    HostOptions options;
    options.scale = 1;
    options.present = c.how;
    options.inspect = c.inspector;
    std::string error;
    VideoStartup();
    return RunWindowed(options, RedBlueScene, &error) == 0 ? 0 : 11;
  });
  const unsigned long window = WaitForWindow(display.Name(), kShownTitle, kWindowShownMs);
  ASSERT_NE(window, 0u);
  // The inspector's window opens beside the show's, which the captures below then show whole.
  if (c.inspector) ASSERT_NE(WaitForWindow(display.Name(), "unchained inspector", kWindowShownMs), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int mixes = 0;
  for (int i = 0; i < kCaptures; ++i) {
    const long pixel = CentrePixel(display.Name(), window, dir.Path("w.png"));
    ASSERT_GE(pixel, 0) << "no capture";
    const int red = static_cast<int>(pixel >> 16);
    const int green = static_cast<int>(pixel >> 8 & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    EXPECT_EQ(green, 0) << std::hex << pixel;
    if (c.how != Presentation::Blend) {
      EXPECT_TRUE(pixel == 0xFF0000 || pixel == 0x0000FF) << "not one of the frames: " << std::hex << pixel;
      continue;
    }
    // A 60 Hz refresh is longer than a frame: it covers a red one and a blue one, and their
    // shares add up to all of its light. (On a loaded machine a late show may leave one frame
    // alone on a refresh: that one is pure, and adds up too.)
    if (red > 0 && blue > 0) ++mixes;
    EXPECT_NEAR(CrtLook::Linear(red) + CrtLook::Linear(blue), 1.0, 0.02) << std::hex << pixel;
  }
  if (c.how == Presentation::Blend) EXPECT_GT(mixes, 0) << "no refresh mixed its frames";
  EXPECT_EQ(CloseUntilEnded(display.Name(), kShownTitle, shown, kEndMs), 0) << "10 no window, 11 not exit code 0";
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowPresent,
                         testing::Values(PresentCase{Presentation::Exact, false, "Exact"},
                                         PresentCase{Presentation::Nearest, false, "Nearest"},
                                         PresentCase{Presentation::Blend, false, "Blend"},
                                         PresentCase{Presentation::Exact, true, "ExactWithTheInspectorOpened"},
                                         PresentCase{Presentation::Nearest, true, "NearestWithTheInspectorOpened"},
                                         PresentCase{Presentation::Blend, true, "BlendWithTheInspectorOpened"}),
                         [](const testing::TestParamInfo<PresentCase>& param) { return std::string(param.param.name); });

}  // namespace
