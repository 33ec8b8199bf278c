// The window host under a virtual X display: closing the window and the stop signals end
// the program through its exit chain.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/options.h"
#include "host/window.h"
#include "platform/bios_keyboard.h"
#include "platform/interrupt_vectors.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "shell/keyboard_filter.h"
#include "video/video_modes.h"
#include "xvfb_support.h"

namespace {

// SDL may make its X window again while it sets up the renderer; the title names a scene only
// once a frame has been presented, in the window that stays.
constexpr const char* kShownTitle = "unchained - ";


// Flips pages until something ends it.
void EndlessScene() {
  // The filter takes over the keyboard interrupt vector, which gives the exit chain something
  // visible to put back.
  InstallKeyboardFilter();
  SetMode320x200();
  // The loop has no end of its own, so a return from RunWindowed means that something outside
  // stopped it. The two pages are 200 rows of 80 bytes apart.
  for (uint32_t i = 0;; ++i) ShowPage(static_cast<uint16_t>(i % 2 ? 16000 : 0));
}

TEST(Window, ClosingItEndsTheProgramThroughItsExitChain) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  setenv("DISPLAY", display.Name().c_str(), 1);
  ASSERT_TRUE(WindowAvailable());
  // RunWindowed keeps this thread busy until the program ends, so a second thread has to find the
  // window and ask it to close.
  std::thread closer([&] {
    const unsigned long window = WaitForWindow(display.Name(), kShownTitle, 20000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (window != 0) RequestClose(display.Name(), window);
  });
  HostOptions options;
  options.scale = 1;
  std::string error;
  VideoStartup();
  const int exitCode = RunWindowed(options, EndlessScene, &error);
  // Joining comes before the end of the test because the thread refers to display, and destroying
  // a thread that is still joinable terminates the process.
  closer.join();
  EXPECT_EQ(exitCode, 0) << error;
  EXPECT_EQ(InterruptVectors[9], BiosKeyboardInterrupt) << "the keyboard filter's exit step ran";
  EXPECT_EQ(ExitProc, nullptr);
  // The variable belongs to the whole test process, and the display it names goes away with this
  // test.
  unsetenv("DISPLAY");
}

struct Child {
  pid_t pid = -1;
  // Gives the exit code, or -1 when a signal killed the child, so a program that dies of a signal
  // is told apart from one that catches it and exits.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Starts the real program in a child process and returns at once, without waiting for a window.
// The child moves to the trace's directory before the program opens the trace, so the path must be
// absolute.
Child StartShow(const std::string& display, const std::string& trace, const char* from = nullptr) {
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    const std::string directory = std::filesystem::path(trace).parent_path().string();
    if (chdir(directory.c_str()) != 0) _exit(126);  // F12 saves its pictures in the current directory
    if (from != nullptr) {
      execl(UNCHAINED_BINARY, UNCHAINED_BINARY, "--scale", "1", "--from", from, "--trace", trace.c_str(), "PLAY", static_cast<char*>(nullptr));
    } else {
      execl(UNCHAINED_BINARY, UNCHAINED_BINARY, "--scale", "1", "--trace", trace.c_str(), "PLAY", static_cast<char*>(nullptr));
    }
    // Reached only when execl failed. _exit leaves without running the exit handlers or flushing
    // the stream buffers copied from the test process.
    _exit(127);
  }
  return child;
}


TEST(Window, ClosedWindowExitsZeroAndSignalsExitWithTheirCodes) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;

  Child shown = StartShow(display.Name(), dir.Path("closed.jsonl"));
  const unsigned long window = WaitForWindow(display.Name(), kShownTitle, 20000);
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(RequestClose(display.Name(), window));
  EXPECT_EQ(shown.Wait(), 0);
  // The trace's closing record carries the exit code, so finding it shows that the trace was
  // finished and not cut off.
  EXPECT_NE(ReadFile(dir.Path("closed.jsonl")).find("{\"end\":true,\"exit_code\":0,"), std::string::npos);

  for (const int signal : {SIGINT, SIGTERM}) {
    Child stopped = StartShow(display.Name(), dir.Path("stopped.jsonl"));
    ASSERT_NE(WaitForWindow(display.Name(), kShownTitle, 20000), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(stopped.pid, signal);
    // SIGINT is 2 and SIGTERM is 15, so the codes are 130 and 143. Left to the signal's default
    // action, the child would make Wait return -1.
    EXPECT_EQ(stopped.Wait(), 128 + signal);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("stopped.jsonl"))) << "an interrupted run keeps no output";
  }
}

TEST(Window, FromASceneShowsWhatAnUndisturbedRunShows) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  // The full run without a window is the reference. The run started at the cube must record the
  // same lines from the first frame on, so the scenes before the cube still have to appear in its
  // trace.
  const std::string headless = "'" UNCHAINED_BINARY "' --headless --trace '" + dir.Path("full.jsonl") + "' PLAY 2>/dev/null";
  ASSERT_EQ(std::system(headless.c_str()), 0);

  Child seeking = StartShow(display.Name(), dir.Path("seek.jsonl"), "cube");
  const unsigned long window = WaitForWindow(display.Name(), "unchained - cube", 20000);  // the title names the scene shown
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(RequestClose(display.Name(), window));
  ASSERT_EQ(seeking.Wait(), 0);

  const std::vector<std::string> full = Lines(ReadFile(dir.Path("full.jsonl")));
  const std::vector<std::string> seek = Lines(ReadFile(dir.Path("seek.jsonl")));
  ASSERT_GT(seek.size(), 2u);
  ASSERT_LT(seek.size(), full.size());
  size_t cubeFrames = 0;
  // The last line is left out: the seeking run was closed early, so its end does not match the
  // line at that place in the full trace.
  for (size_t i = 0; i + 1 < seek.size(); ++i) {
    ASSERT_EQ(seek[i], full[i]) << "frame " << i;
    if (seek[i].find("\"scene\":\"cube\"") != std::string::npos) ++cubeFrames;
  }
  EXPECT_GE(cubeFrames, 20u) << "the cube scene was watched in real time for a while";
}

// xdotool's key presses go through the X server's test extension, as a keyboard's would.
int Xdotool(const std::string& display, const std::string& arguments) {
  return std::system(("DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

TEST(Window, RealEscapeEndsTheCubeSceneWithItsClosingFade) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  Child show = StartShow(display.Name(), dir.Path("esc.jsonl"));
  const unsigned long window = WaitForWindow(display.Name(), "unchained - cube", 30000);
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // past the cube's fade-in
  // The key presses below name no window and go to whichever has the focus; --sync waits until the
  // focus has really moved.
  ASSERT_EQ(Xdotool(display.Name(), "windowfocus --sync " + std::to_string(window)), 0);
  // One press in five is replaced by the scene's own random command; six make it sure.
  ASSERT_EQ(Xdotool(display.Name(), "key --delay 200 Escape Escape Escape Escape Escape Escape"), 0);
  const unsigned long next = WaitForWindow(display.Name(), "unchained - balls", 30000);
  ASSERT_NE(next, 0u) << "the show went past the cube";
  ASSERT_TRUE(RequestClose(display.Name(), next));
  ASSERT_EQ(show.Wait(), 0);

  // The cube's iterations: it stopped short of 300, and its last 64 faded down to black.
  std::vector<std::string> dacs;
  uint32_t last = 0;
  for (const std::string& line : Lines(ReadFile(dir.Path("esc.jsonl")))) {
    if (line.find("\"scene\":\"cube\"") == std::string::npos) continue;
    // 14 is the length of "scene_frame": with its quotes and colon; stoul then stops at the first
    // character that is not a digit.
    const uint32_t iteration = static_cast<uint32_t>(std::stoul(line.substr(line.find("\"scene_frame\":") + 14)));
    // Several frames can show the same iteration, and only the first of them is kept, so dacs
    // holds one palette per iteration. Iteration 0 is left out.
    if (iteration == 0 || iteration == last) continue;
    last = iteration;
    // The palette is 256 colours of three components, each two hex digits: 256 * 3 * 2 = 1536
    // characters.
    dacs.push_back(line.substr(line.find("\"dac\":\"") + 7, 1536));
  }
  ASSERT_GT(last, 100u);
  EXPECT_LT(last, 300u) << "Esc ended the scene early";
  ASSERT_GE(dacs.size(), 64u);
  EXPECT_EQ(dacs.back(), std::string(1536, '0'));
  // 64 palettes make 63 neighbouring pairs. The first pair compares entry size - 63 with size -
  // 64, which the size check above keeps in range. No component may rise from one iteration to the
  // next.
  for (size_t i = dacs.size() - 63; i < dacs.size(); ++i) {
    for (size_t c = 0; c < 1536; c += 2) {
      ASSERT_LE(std::stoi(dacs[i].substr(c, 2), nullptr, 16), std::stoi(dacs[i - 1].substr(c, 2), nullptr, 16)) << i;
    }
  }
}

TEST(Window, F12SavesTheFrameOnScreen) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  Child show = StartShow(display.Name(), dir.Path("f12.jsonl"));
  const unsigned long window = WaitForWindow(display.Name(), "unchained - wobble", 20000);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Xdotool(display.Name(), "windowfocus --sync " + std::to_string(window)), 0);
  ASSERT_EQ(Xdotool(display.Name(), "key F12"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(RequestClose(display.Name(), window));
  ASSERT_EQ(show.Wait(), 0);
  // The picture lands in the scratch directory because StartShow makes the trace's directory the
  // child's current one.
  const std::string picture = CommandOutput("identify -format '%m %w %h %r' '" + dir.Path("unchained-0001.png") + "' 2>/dev/null");
  EXPECT_EQ(picture.rfind("PNG 320 200 PseudoClass", 0), 0u) << picture;  // palette-indexed, at the mode's size
}

}  // namespace
