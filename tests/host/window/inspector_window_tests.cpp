// The inspector's window under a virtual X display: --inspect opens it beside the show's, Tab
// closes and opens it again without reaching the emulated keyboard, the DAC entry under the
// pointer is picked out, and closing the show's window still ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child_process_support.h"
#include "host/common/inspector_view.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "xvfb_support.h"

namespace {

constexpr const char* kShowTitle = "unchained - ";
constexpr const char* kInspectorTitle = "unchained inspector";
constexpr int kWindowShownMs = 180000;
constexpr int kEndMs = 60000;

// Whether a window of that title is there, asked until it is as wanted or the deadline passes.
bool WindowThere(const std::string& display, const std::string& title, bool wanted, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const bool there = !CommandOutput("timeout 60 env DISPLAY=" + display + " xdotool search --name '^" + title + "$' 2>/dev/null").empty();
    if (there == wanted || std::chrono::steady_clock::now() >= deadline) return there;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// The colour of the window's pixel at (x, y), as "RRGGBB", from a capture of it.
std::string WindowPixel(const std::string& display, unsigned long window, const std::string& capture, int x, int y) {
  const std::string grab = "env DISPLAY=" + display + " import -window " + std::to_string(window) + " '" + capture + "'";
  if (std::system(WithDeadline(grab, 60).c_str()) != 0) return "no capture";
  return CommandOutput("convert '" + capture + "' -format '%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}]' info:").substr(0, 6);
}

TEST(InspectorWindow, OpensBesideTheShowTogglesWithTabAndPicksTheSwatchUnderThePointer) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  // The window's outputs begin at the --from scene, as a headless run's do.
  ChildProcess headless =
      ChildProcess::Exec({UNCHAINED_BINARY, "--headless", "--from", "cube", "--trace", dir.Path("full.jsonl"), "PLAY"});
  ASSERT_EQ(headless.Wait(kWindowShownMs), 0);

  setenv("DISPLAY", display.Name().c_str(), 1);
  ChildProcess show = ChildProcess::Exec(
      {UNCHAINED_BINARY, "--scale", "1", "--inspect", "--from", "cube", "--trace", dir.Path("inspected.jsonl"), "PLAY"});
  unsetenv("DISPLAY");
  const unsigned long main = WaitForWindow(display.Name(), "unchained - cube", kWindowShownMs);
  ASSERT_NE(main, 0u);
  const unsigned long inspector = WaitForWindow(display.Name(), kInspectorTitle, kEndMs);
  ASSERT_NE(inspector, 0u);
  const InspectorLayout layout = InspectorLayoutFor({});
  const std::string geometry = CommandOutput("timeout 60 env DISPLAY=" + display.Name() + " xdotool getwindowgeometry " + std::to_string(inspector));
  EXPECT_NE(geometry.find(std::to_string(layout.width) + "x" + std::to_string(layout.height)), std::string::npos) << geometry;

  const ViewPoint swatch = InspectorSwatchPixel(layout, 37);
  ASSERT_EQ(Xdotool(display.Name(), "mousemove --window " + std::to_string(inspector) + " " + std::to_string(swatch.x + 5) + " " + std::to_string(swatch.y + 5)), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(WindowPixel(display.Name(), inspector, dir.Path("hover.png"), swatch.x - 1, swatch.y - 1), "FFFF00");

  ASSERT_EQ(Xdotool(display.Name(), "windowfocus --sync " + std::to_string(main)), 0);
  ASSERT_EQ(Xdotool(display.Name(), "key Tab"), 0);
  EXPECT_FALSE(WindowThere(display.Name(), kInspectorTitle, false, 10000)) << "Tab closes it";
  ASSERT_EQ(Xdotool(display.Name(), "key Tab"), 0);
  EXPECT_TRUE(WindowThere(display.Name(), kInspectorTitle, true, 10000)) << "and opens it again";
  ASSERT_EQ(CloseUntilEnded(display.Name(), kShowTitle, show, kEndMs), 0) << "closing the show's window ends the program";

  // Neither the inspector nor Tab changed what the show did.
  const std::vector<std::string> full = Lines(ReadFile(dir.Path("full.jsonl")));
  const std::vector<std::string> inspected = Lines(ReadFile(dir.Path("inspected.jsonl")));
  ASSERT_GT(inspected.size(), 2u);
  ASSERT_LT(inspected.size(), full.size());
  for (size_t i = 0; i + 1 < inspected.size(); ++i) ASSERT_EQ(inspected[i], full[i]) << "frame " << i;
}

}  // namespace
