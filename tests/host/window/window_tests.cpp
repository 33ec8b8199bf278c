// The window host under a virtual X display: closing the window and the stop signals end
// the program through its exit chain.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process_support.h"
#include "host/cli/options.h"
#include "host/common/crt_look.h"
#include "host/window/window.h"
#include "mid_frame_colours.h"
#include "platform/bios_keyboard.h"
#include "platform/interrupt_vectors.h"
#include "platform/pc.h"
#include "scratch_dir.h"
#include "shell/keyboard_filter.h"
#include "text_file_support.h"
#include "video/video_modes.h"
#include "xvfb_support.h"

namespace {

// SDL may make its X window again while it sets up the renderer; the title names a scene only
// once a frame has been presented, in the window that stays.
constexpr const char* kShownTitle = "unchained - ";
// Deadlines for a loaded machine and a sanitizer build: a seek runs the show headless up to
// its scene before the window opens.
constexpr int kWindowShownMs = 180000;
constexpr int kEndMs = 60000;

// Flips pages until something ends it.
void EndlessScene() {
  InstallKeyboardFilter();
  SetMode320x200();
  for (uint32_t i = 0;; ++i) ShowPage(static_cast<uint16_t>(i % 2 ? 16000 : 0));
}

ExitProcedure ExitBeforeMarker = nullptr;

// Last in the exit chain: says on standard output whether the keyboard filter's exit step
// put vector 9 back before it.
void ExitMarker() {
  ExitProc = ExitBeforeMarker;
  DosWrite(InterruptVectors[9] == BiosKeyboardInterrupt ? "vector 9 restored\n" : "vector 9 left\n");
}

void EndlessSceneWithMarker() {
  ExitBeforeMarker = ExitProc;
  ExitProc = ExitMarker;
  EndlessScene();
}

TEST(Window, ClosingItEndsTheProgramThroughItsExitChain) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  const std::string output = dir.Path("stdout.txt");
  // In a process of its own, so that a close that never comes cannot hold the test.
  ChildProcess shown([&display, &output] {
    setenv("DISPLAY", display.Name().c_str(), 1);
    if (!WindowAvailable()) return 10;
    if (std::freopen(output.c_str(), "w", stdout) == nullptr) return 12;
    HostOptions options;
    options.scale = 1;
    std::string error;
    return RunWindowed(options, EndlessSceneWithMarker, &error) != 0 ? 11 : 0;
  });
  EXPECT_EQ(CloseUntilEnded(display.Name(), kShownTitle, shown, kWindowShownMs), 0)
      << "10 no window, 11 not exit code 0, 12 no output file, -1 never ended";
  EXPECT_EQ(ReadFile(output), "vector 9 restored\n") << "the exit chain ran, the keyboard filter's step first";
}

ChildProcess StartShow(const std::string& display, const std::string& trace, const std::string& from = "") {
  std::vector<std::string> arguments = {UNCHAINED_BINARY, "--scale", "1"};
  if (!from.empty()) arguments.insert(arguments.end(), {"--from", from});
  arguments.insert(arguments.end(), {"--trace", trace, "PLAY"});
  setenv("DISPLAY", display.c_str(), 1);
  // F12 saves its pictures in the current directory.
  ChildProcess child = ChildProcess::Exec(arguments, std::filesystem::path(trace).parent_path().string());
  unsetenv("DISPLAY");
  return child;
}

TEST(Window, ClosedWindowExitsZeroAndSignalsExitWithTheirCodes) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;

  ChildProcess shown = StartShow(display.Name(), dir.Path("closed.jsonl"));
  ASSERT_NE(WaitForWindow(display.Name(), kShownTitle, kWindowShownMs), 0u);
  EXPECT_EQ(CloseUntilEnded(display.Name(), kShownTitle, shown, kEndMs), 0);
  EXPECT_NE(ReadFile(dir.Path("closed.jsonl")).find("{\"end\":true,\"exit_code\":0,"), std::string::npos);

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ChildProcess stopped = StartShow(display.Name(), dir.Path("stopped.jsonl"));
    ASSERT_NE(WaitForWindow(display.Name(), kShownTitle, kWindowShownMs), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(stopped.Signal(signal)) << "the show ended before the signal";
    EXPECT_EQ(stopped.Wait(kEndMs), 128 + signal) << "an exit code of its own, not death by the signal";
    EXPECT_FALSE(std::filesystem::exists(dir.Path("stopped.jsonl"))) << "an interrupted run keeps no output";
  }
}

TEST(Window, TheGuardsRefusalIsItsLineAlone) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  setenv("DISPLAY", display.Name().c_str(), 1);
  ChildProcess refused = ChildProcess::Exec(
      {"/bin/sh", "-c", "exec \"$0\" --scale 1 NOTPLAY >\"$1\" 2>\"$2\"", UNCHAINED_BINARY, dir.Path("out"), dir.Path("err")});
  unsetenv("DISPLAY");
  // The window shows the line on the text screen until it is closed, as it does the closing page.
  EXPECT_EQ(CloseUntilEnded(display.Name(), kShownTitle, refused, kWindowShownMs), 1);
  EXPECT_EQ(ReadFile(dir.Path("out")), "Run RUN_ME for watching the demo..\n");
  EXPECT_EQ(ReadFile(dir.Path("err")), "");
}

TEST(Window, FromASceneShowsWhatAnUndisturbedRunShows) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess headless = ChildProcess::Exec({UNCHAINED_BINARY, "--headless", "--trace", dir.Path("full.jsonl"), "PLAY"});
  ASSERT_EQ(headless.Wait(kWindowShownMs), 0);

  ChildProcess seeking = StartShow(display.Name(), dir.Path("seek.jsonl"), "cube");
  ASSERT_NE(WaitForWindow(display.Name(), "unchained - cube", kWindowShownMs), 0u);  // the title names the scene shown
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(CloseUntilEnded(display.Name(), kShownTitle, seeking, kEndMs), 0);

  const std::vector<std::string> full = Lines(ReadFile(dir.Path("full.jsonl")));
  const std::vector<std::string> seek = Lines(ReadFile(dir.Path("seek.jsonl")));
  ASSERT_GT(seek.size(), 2u);
  ASSERT_LT(seek.size(), full.size());
  // The log begins at the cube, as a headless run's with --from does.
  const size_t begin = static_cast<size_t>(std::find(full.begin(), full.end(), seek.front()) - full.begin());
  ASSERT_LT(begin + seek.size(), full.size());
  ASSERT_GT(begin, 0u);
  EXPECT_NE(full[begin].find("\"scene\":\"cube\""), std::string::npos) << full[begin].substr(0, 80);
  EXPECT_EQ(full[begin - 1].find("\"scene\":\"cube\""), std::string::npos) << "the cube's first frame";
  size_t cubeFrames = 0;
  for (size_t i = 0; i + 1 < seek.size(); ++i) {
    ASSERT_EQ(seek[i], full[begin + i]) << "frame " << begin + i;
    if (seek[i].find("\"scene\":\"cube\"") != std::string::npos) ++cubeFrames;
  }
  EXPECT_NE(seek.back().find(",\"from\":\"cube\"}"), std::string::npos) << seek.back();
  EXPECT_GE(cubeFrames, 10u) << "the cube scene was watched in real time for a while";
}

TEST(Window, RealEscapeEndsTheCubeSceneWithItsClosingFade) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess show = StartShow(display.Name(), dir.Path("esc.jsonl"), "cube");
  const unsigned long window = WaitForWindow(display.Name(), "unchained - cube", kWindowShownMs);
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::seconds(4));  // well into the scene (it turns about 18 times a second)
  ASSERT_EQ(Xdotool(display.Name(), "windowfocus --sync " + std::to_string(window)), 0);
  // One press in five is replaced by the scene's own random command; six make it sure.
  ASSERT_EQ(Xdotool(display.Name(), "key --delay 200 Escape Escape Escape Escape Escape Escape"), 0);
  ASSERT_NE(WaitForWindow(display.Name(), kShownTitle, kEndMs, "unchained - cube"), 0u) << "the show went past the cube";
  ASSERT_EQ(CloseUntilEnded(display.Name(), kShownTitle, show, kEndMs), 0);

  // The cube's iterations: it stopped short of 300, and its last 64 faded down to black.
  std::vector<std::string> dacs;
  uint32_t last = 0;
  for (const std::string& line : Lines(ReadFile(dir.Path("esc.jsonl")))) {
    if (line.find("\"scene\":\"cube\"") == std::string::npos) continue;
    const uint32_t iteration = static_cast<uint32_t>(std::stoul(line.substr(line.find("\"scene_frame\":") + 14)));
    if (iteration == 0 || iteration == last) continue;
    last = iteration;
    dacs.push_back(line.substr(line.find("\"dac\":\"") + 7, 1536));
  }
  ASSERT_GT(last, 64u) << "the key came while the scene ran, not before it";
  EXPECT_LT(last, 300u) << "Esc ended the scene early";
  ASSERT_GE(dacs.size(), 64u);
  EXPECT_EQ(dacs.back(), std::string(1536, '0'));
  for (size_t i = dacs.size() - 63; i < dacs.size(); ++i) {
    for (size_t c = 0; c < 1536; c += 2) {
      ASSERT_LE(std::stoi(dacs[i].substr(c, 2), nullptr, 16), std::stoi(dacs[i - 1].substr(c, 2), nullptr, 16)) << i;
    }
  }
}

TEST(Window, TheClosingPageStaysUntilAKey) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess show = StartShow(display.Name(), dir.Path("page.jsonl"), "endscroll");
  const unsigned long window = WaitForWindow(display.Name(), "unchained - endscroll", kWindowShownMs);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Xdotool(display.Name(), "windowfocus --sync " + std::to_string(window)), 0);
  // The scroller finishes the line that found Esc waiting, scrolls away and shows the page.
  ASSERT_EQ(Xdotool(display.Name(), "key Escape"), 0);
  ASSERT_NE(WaitForWindow(display.Name(), "unchained - shell", kEndMs), 0u) << "the closing page";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_FALSE(show.Ended()) << "the page stays until a key";
  ASSERT_EQ(Xdotool(display.Name(), "key q"), 0);
  EXPECT_EQ(show.Wait(kEndMs), 0) << "a key dismisses the page";
  EXPECT_NE(ReadFile(dir.Path("page.jsonl")).find("{\"end\":true,\"exit_code\":0,\"cursor_row\":18,\"cursor_col\":0,\"text_attr\":7,\"from\":\"endscroll\"}"),
            std::string::npos);
}

TEST(Window, F12SavesTheFrameOnScreen) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess show = StartShow(display.Name(), dir.Path("f12.jsonl"), "wobble");
  const unsigned long window = WaitForWindow(display.Name(), "unchained - wobble", kWindowShownMs);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Xdotool(display.Name(), "windowfocus --sync " + std::to_string(window)), 0);
  ASSERT_EQ(Xdotool(display.Name(), "key F12"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(CloseUntilEnded(display.Name(), kShownTitle, show, kEndMs), 0);
  const std::string picture = CommandOutput("identify -format '%m %w %h %r' '" + dir.Path("unchained-0001.png") + "' 2>/dev/null");
  EXPECT_EQ(picture.rfind("PNG 320 200 PseudoClass", 0), 0u) << picture;  // palette-indexed, at the mode's size
}

// Red above blue, again and again.
void RedAboveBlueScene() {
  InstallKeyboardFilter();
  SetMode320x200();
  for (;;) RedAboveBlueFrame();
}

TEST(Window, AColourChangeInMidFrameShowsFromItsLineOn) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess shown([&display] {
    setenv("DISPLAY", display.Name().c_str(), 1);
    if (!WindowAvailable()) return 10;
    HostOptions options;
    options.scale = 2;
    std::string error;
    VideoStartup();
    return RunWindowed(options, RedAboveBlueScene, &error) == 0 ? 0 : 11;
  });
  const unsigned long window = WaitForWindow(display.Name(), kShownTitle, kWindowShownMs);
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The 656x497 window shows the 400 scan lines as 480 rows below a border of about 8.
  const int blueFrom = 8 + kBlueFromLine * 480 / 400;
  for (const int y : {2, 100, blueFrom - 10}) EXPECT_EQ(WindowPixel(display.Name(), window, dir.Path("w.png"), 328, y), "FF0000") << y;
  for (const int y : {blueFrom + 10, 400, 494}) EXPECT_EQ(WindowPixel(display.Name(), window, dir.Path("w.png"), 328, y), "0000FF") << y;
  EXPECT_EQ(CloseUntilEnded(display.Name(), kShownTitle, shown, kEndMs), 0) << "10 no window, 11 not exit code 0";
}

// A still frame of one dim red, border and all.
void DimRedScene() {
  InstallKeyboardFilter();
  SetMode320x200();
  SetColourZero(40, 0, 0);
  for (;;) WaitRetrace();
}

// The window's pixels in column x from the top, as 0xRRGGBB, from a capture of it.
std::vector<uint32_t> WindowColumn(const std::string& display, unsigned long window, const std::string& capture, int x) {
  if (!CaptureWindow(display, window, capture)) return {};
  std::istringstream text(CommandOutput("convert '" + capture + "' -crop 1x100000+" + std::to_string(x) +
                                        "+0 +repage -depth 8 txt:-"));
  std::vector<uint32_t> column;
  for (std::string line; std::getline(text, line);) {
    const size_t hash = line.find('#');
    if (line.starts_with("#") || hash == std::string::npos) continue;
    column.push_back(static_cast<uint32_t>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
  }
  return column;
}

TEST(Window, TheCrtLookDarkensEachScanLineTowardsItsEdges) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  ChildProcess shown([&display] {
    setenv("DISPLAY", display.Name().c_str(), 1);
    if (!WindowAvailable()) return 10;
    HostOptions options;
    options.look = PictureLook::Crt;
    std::string error;
    VideoStartup();
    return RunWindowed(options, DimRedScene, &error) == 0 ? 0 : 11;
  });
  const unsigned long window = WaitForWindow(display.Name(), kShownTitle, kWindowShownMs);
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // At --scale 3 the 414 raster lines of a 200-line mode, each a sweep of the beam (its
  // double scan two), fill the window's 745 rows: each row as bright as the beam's profile
  // over the stretch of lines it covers.
  const std::vector<uint32_t> column = WindowColumn(display.Name(), window, dir.Path("w.png"), 492);
  ASSERT_EQ(column.size(), 745u);
  const double red = CrtLook::Linear(40 * 255 / 63);
  int wrong = 0;
  int darkest = 255;
  int brightest = 0;
  for (int y = 0; y < 745; ++y) {
    const double lines = 414.0 / 745;
    const int want = CrtLook::Encoded(CrtLook::Brightness(red, CrtLook::GapShare(y * lines, (y + 1) * lines)));
    const auto got = static_cast<int>(column[static_cast<size_t>(y)] >> 16);
    if ((std::abs(got - want) > 2 || (column[static_cast<size_t>(y)] & 0xFFFF) != 0) && wrong++ < 5) {
      ADD_FAILURE() << "row " << y << ": " << std::hex << column[static_cast<size_t>(y)] << ", red " << std::dec << want << " wanted";
    }
    darkest = std::min(darkest, got);
    brightest = std::max(brightest, got);
  }
  EXPECT_GT(brightest - darkest, 20);
  EXPECT_EQ(CloseUntilEnded(display.Name(), kShownTitle, shown, kEndMs), 0) << "10 no window, 11 not exit code 0";
}

}  // namespace
