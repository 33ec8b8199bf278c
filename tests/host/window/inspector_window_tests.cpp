// The inspector's window under a virtual X display, beside the window's timeline: --inspect
// opens it, Tab closes and opens it again without reaching the emulated keyboard, the DAC entry
// under the pointer is picked out, closing the show's window still ends the program, and the
// view follows the frame held, stepped to and sought, as the headless run's --inspect-shot of
// that frame shows it, while the frame log stays the one a run without it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

// Whether a window whose title starts so is there, asked until it is as wanted or the deadline passes.
bool WindowThere(const std::string& display, const std::string& title, bool wanted, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const bool there = !CommandOutput("timeout 60 env DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title + "' 2>/dev/null").empty();
    if (there == wanted || std::chrono::steady_clock::now() >= deadline) return there;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

struct WindowBox {
  int x = -1, y = -1, width = 0, height = 0;
};

// Where a window is on the display and its size, as xdotool says.
WindowBox WindowBoxOf(const std::string& display, unsigned long window) {
  const std::string said = CommandOutput("timeout 60 env DISPLAY=" + display + " xdotool getwindowgeometry " + std::to_string(window));
  WindowBox box;
  const size_t position = said.find("Position: ");
  const size_t geometry = said.find("Geometry: ");
  if (position == std::string::npos || geometry == std::string::npos) return box;
  std::sscanf(said.c_str() + position, "Position: %d,%d", &box.x, &box.y);
  std::sscanf(said.c_str() + geometry, "Geometry: %dx%d", &box.width, &box.height);
  return box;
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
  const WindowBox view = WindowBoxOf(display.Name(), inspector);
  EXPECT_EQ(view.width, layout.width);
  EXPECT_EQ(view.height, layout.height);
  // Beside the show's window, all of it on the display, the show's window moved to make room.
  const WindowBox shown = WindowBoxOf(display.Name(), main);
  EXPECT_GE(view.x, shown.x + shown.width) << "over the show's window";
  EXPECT_LE(view.x + view.width, 1280);
  EXPECT_GE(shown.x, 0);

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

std::string WindowTitle(const std::string& display, unsigned long window) {
  std::string title = CommandOutput("timeout 60 env DISPLAY=" + display + " xdotool getwindowname " + std::to_string(window));
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

// The frame in a title that names one after "at f" or "- f", once it has stayed so for a
// moment and differs from the one before; -1 if none comes in time.
int64_t SettledFrame(const std::string& display, unsigned long window, const std::string& marker, int64_t before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndMs);
  std::string last;
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string title = WindowTitle(display, window);
    const size_t at = title.find(marker);
    if (title != last) {
      last = title;
      since = std::chrono::steady_clock::now();
    } else if (at != std::string::npos && std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(400)) {
      const int64_t frame = std::stoll(title.substr(at + marker.size()));
      if (frame != before) return frame;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// Typed to the show's window as a person types: it has the focus.
void Type(const std::string& display, unsigned long window, const std::string& keys) {
  Xdotool(display, "windowfocus --sync " + std::to_string(window));
  Xdotool(display, "key --delay 120 " + keys);
}

// How many pixels two pictures differ in, as ImageMagick counts them; -1 if it cannot say.
long DifferingPixels(const std::string& a, const std::string& b) {
  const std::string count = CommandOutput(WithDeadline("compare -metric AE '" + a + "' '" + b + "' null: 2>&1", 60));
  return count.empty() || count.find_first_not_of("0123456789") != std::string::npos ? -1 : std::stol(count);
}

TEST(InspectorWindow, FollowsTheFrameHeldSteppedToAndSoughtAsTheHeadlessInspectShotShowsIt) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  setenv("DISPLAY", display.Name().c_str(), 1);
  // Frame 7399 flips the cube's pages: the frames either side are scanned from other starts.
  ChildProcess show = ChildProcess::Exec({UNCHAINED_BINARY, "--scale", "1", "--inspect", "--paused", "--at", "f7399", "PLAY"});
  unsetenv("DISPLAY");
  const unsigned long main = WaitForWindow(display.Name(), "unchained - cube", kWindowShownMs);
  ASSERT_NE(main, 0u);
  ASSERT_NE(WaitForWindow(display.Name(), kInspectorTitle, kEndMs), 0u);
  // The pointer off both windows, so that no swatch is picked out.
  ASSERT_EQ(Xdotool(display.Name(), "mousemove 1279 1023"), 0);

  // Typed to get to each frame checked: held at the start, a step on, two back, the inspector
  // closed and opened again, and a seek to the scene's start.
  const std::vector<std::string> steps = {"", "period", "comma", "comma", "Tab Tab", "Prior"};
  std::vector<int64_t> held;
  std::vector<std::string> captures;
  int64_t shown = -1;
  for (const std::string& keys : steps) {
    if (!keys.empty()) Type(display.Name(), main, keys);
    const int64_t before = held.empty() ? -1 : held.back();
    held.push_back(keys == "Tab Tab" ? before : SettledFrame(display.Name(), main, "paused at f", before));
    ASSERT_GE(held.back(), 0) << keys << ": no frame held";
    const unsigned long inspector = WaitForWindow(display.Name(), kInspectorTitle, kEndMs);
    ASSERT_NE(inspector, 0u) << keys;
    // Opened again on the same frame, its first view is the one to wait for.
    shown = SettledFrame(display.Name(), inspector, " - f", keys == "Tab Tab" ? -1 : shown);
    ASSERT_EQ(shown, held.back()) << keys << ": the inspector shows another frame";
    captures.push_back(dir.Path("inspector-" + std::to_string(captures.size()) + ".png"));
    ASSERT_TRUE(CaptureWindow(display.Name(), inspector, captures.back()));
  }
  EXPECT_EQ(held[1], 7400);
  EXPECT_EQ(held[3], 7398);
  EXPECT_LT(held[5], 7398) << "Page Up sought the cube's start";
  ASSERT_EQ(CloseUntilEnded(display.Name(), kShowTitle, show, kEndMs), 0);

  std::vector<std::string> arguments = {UNCHAINED_BINARY, "--headless"};
  std::vector<std::string> expected;
  for (size_t i = 0; i < held.size(); ++i) {
    expected.push_back(dir.Path("headless-" + std::to_string(i) + ".png"));
    arguments.insert(arguments.end(), {"--inspect-shot", "f" + std::to_string(held[i]) + ":" + expected.back()});
  }
  arguments.push_back("PLAY");
  ChildProcess headless = ChildProcess::Exec(arguments);
  ASSERT_EQ(headless.Wait(kWindowShownMs), 0);
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(DifferingPixels(captures[i], expected[i]), 0) << steps[i] << ": frame " << held[i];
  }
  EXPECT_GT(DifferingPixels(captures[0], captures[1]), 0) << "the page flip shows in the view";
}

// The whole show's frame log, its last seconds played in the window with the inspector on,
// off and on again, and sought back, is the headless run's, byte for byte.
TEST(InspectorWindow, LeavesTheFrameLogOfTheWholeShowAsItIs) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess headless = ChildProcess::Exec({UNCHAINED_BINARY, "--headless", "--trace", dir.Path("headless.jsonl"), "PLAY"});
  ASSERT_EQ(headless.Wait(kWindowShownMs), 0);
  const std::vector<std::string> expected = Lines(ReadFile(dir.Path("headless.jsonl")));
  ASSERT_GT(expected.size(), 19000u);
  const uint64_t last = std::stoull(LogField(expected[expected.size() - 2], "frame"));

  setenv("DISPLAY", display.Name().c_str(), 1);
  ChildProcess show = ChildProcess::Exec({UNCHAINED_BINARY, "--scale", "1", "--inspect", "--at", "f" + std::to_string(last - 300),
                                          "--trace", dir.Path("window.jsonl"), "PLAY"});
  unsetenv("DISPLAY");
  const unsigned long main = WaitForWindow(display.Name(), kShowTitle, kWindowShownMs);
  ASSERT_NE(main, 0u);
  ASSERT_NE(WaitForWindow(display.Name(), kInspectorTitle, kEndMs), 0u);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Type(display.Name(), main, "Tab");
  EXPECT_FALSE(WindowThere(display.Name(), kInspectorTitle, false, 10000)) << "Tab closes it";
  Type(display.Name(), main, "Tab");
  EXPECT_TRUE(WindowThere(display.Name(), kInspectorTitle, true, 10000)) << "and opens it again";
  // 5 s back: a run from the last snapshot before, going on in a copy of the log as it was there.
  Type(display.Name(), main, "Left");
  // The show's end: the closing page waits for a key, the frame log already whole.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndMs);
  while (Lines(ReadFile(dir.Path("window.jsonl"))).size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(CloseUntilEnded(display.Name(), kShowTitle, show, kEndMs), 0);
  EXPECT_EQ(Lines(ReadFile(dir.Path("window.jsonl"))), expected);
}

}  // namespace
