// The window host under a virtual X display: closing the window and the stop signals end
// the program through its exit chain.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/options.h"
#include "host/window.h"
#include "platform/bios_keyboard.h"
#include "platform/interrupt_vectors.h"
#include "scratch_dir.h"
#include "shell/keyboard_filter.h"
#include "video/video_modes.h"
#include "xvfb_support.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Flips pages until something ends it.
void EndlessScene() {
  InstallKeyboardFilter();
  SetMode320x200();
  for (uint32_t i = 0;; ++i) ShowPage(static_cast<uint16_t>(i % 2 ? 16000 : 0));
}

TEST(Window, ClosingItEndsTheProgramThroughItsExitChain) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  setenv("DISPLAY", display.Name().c_str(), 1);
  ASSERT_TRUE(WindowAvailable());
  std::thread closer([&] {
    const unsigned long window = WaitForWindow(display.Name(), "unchained", 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (window != 0) RequestClose(display.Name(), window);
  });
  HostOptions options;
  options.scale = 1;
  std::string error;
  VideoStartup();
  const int exitCode = RunWindowed(options, EndlessScene, &error);
  closer.join();
  EXPECT_EQ(exitCode, 0) << error;
  EXPECT_EQ(InterruptVectors[9], BiosKeyboardInterrupt) << "the keyboard filter's exit step ran";
  EXPECT_EQ(ExitProc, nullptr);
  unsetenv("DISPLAY");
}

struct Child {
  pid_t pid = -1;
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

Child StartShow(const std::string& display, const std::string& trace, const char* from = nullptr) {
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    if (from != nullptr) {
      execl(UNCHAINED_BINARY, UNCHAINED_BINARY, "--scale", "1", "--from", from, "--trace", trace.c_str(), "PLAY", static_cast<char*>(nullptr));
    } else {
      execl(UNCHAINED_BINARY, UNCHAINED_BINARY, "--scale", "1", "--trace", trace.c_str(), "PLAY", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return child;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Window, ClosedWindowExitsZeroAndSignalsExitWithTheirCodes) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;

  Child shown = StartShow(display.Name(), dir.Path("closed.jsonl"));
  const unsigned long window = WaitForWindow(display.Name(), "unchained", 10000);
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(RequestClose(display.Name(), window));
  EXPECT_EQ(shown.Wait(), 0);
  EXPECT_NE(ReadFile(dir.Path("closed.jsonl")).find("{\"end\":true,\"exit_code\":0,"), std::string::npos);

  for (const int signal : {SIGINT, SIGTERM}) {
    Child stopped = StartShow(display.Name(), dir.Path("stopped.jsonl"));
    ASSERT_NE(WaitForWindow(display.Name(), "unchained", 10000), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(stopped.pid, signal);
    EXPECT_EQ(stopped.Wait(), 128 + signal);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("stopped.jsonl"))) << "an interrupted run keeps no output";
  }
}

TEST(Window, FromASceneShowsWhatAnUndisturbedRunShows) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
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
  for (size_t i = 0; i + 1 < seek.size(); ++i) {
    ASSERT_EQ(seek[i], full[i]) << "frame " << i;
    if (seek[i].find("\"scene\":\"cube\"") != std::string::npos) ++cubeFrames;
  }
  EXPECT_GE(cubeFrames, 20u) << "the cube scene was watched in real time for a while";
}

}  // namespace
