// The window's timeline under a virtual X display, driven by real key events and mouse
// clicks: every frame it lands on, after seeks, steps and pauses, is the frame the headless
// run with the same keys shows at that moment (the same picture and colours).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process_support.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "xvfb_support.h"

namespace {

constexpr int kWindowShownMs = 180000;
constexpr int kLandMs = 60000;
constexpr int kEndMs = 60000;
constexpr int kSettledMs = 400;  // a title that stays this long belongs to a frame held

// One line of the headless frame log, by frame.
struct LoggedFrame {
  uint64_t frame = 0;
  uint64_t timeUs = 0;
  std::string scene;
  uint32_t sceneFrame = 0;
};

std::vector<LoggedFrame> HeadlessLog(const ScratchDir& dir, const std::string& keys) {
  const std::string trace = dir.Path("headless-" + std::to_string(std::hash<std::string>{}(keys)) + ".jsonl");
  std::vector<std::string> arguments = {UNCHAINED_BINARY, "--headless", "--trace", trace};
  if (!keys.empty()) arguments.insert(arguments.end(), {"--keys", keys});
  arguments.push_back("PLAY");
  ChildProcess run = ChildProcess::Exec(arguments);
  EXPECT_EQ(run.Wait(kEndMs), 0);
  std::vector<LoggedFrame> frames;
  for (const std::string& line : Lines(ReadFile(trace))) {
    if (LogField(line, "frame").empty()) continue;
    frames.push_back({std::stoull(LogField(line, "frame")), std::stoull(LogField(line, "t_us")), LogField(line, "scene"),
                      static_cast<uint32_t>(std::stoul(LogField(line, "scene_frame")))});
  }
  return frames;
}

// The headless run's PNG of each frame, as --shot writes it.
std::vector<std::string> HeadlessShots(const ScratchDir& dir, const std::string& keys, const std::vector<uint64_t>& frames) {
  std::vector<std::string> arguments = {UNCHAINED_BINARY, "--headless"};
  if (!keys.empty()) arguments.insert(arguments.end(), {"--keys", keys});
  std::vector<std::string> paths;
  for (size_t i = 0; i < frames.size(); ++i) {
    paths.push_back(dir.Path("headless-shot-" + std::to_string(i) + ".png"));
    arguments.insert(arguments.end(), {"--shot", "f" + std::to_string(frames[i]) + ":" + paths.back()});
  }
  arguments.push_back("PLAY");
  ChildProcess run = ChildProcess::Exec(arguments);
  EXPECT_EQ(run.Wait(kEndMs), 0);
  return paths;
}

// The program in a window, in a folder of its own (F12 saves its pictures there).
class Watched {
 public:
  Watched(const VirtualDisplay& d, const ScratchDir& folder, std::vector<std::string> options)
      : display(d.Name()), dir(folder), process(Start(d.Name(), folder, std::move(options))) {
    window = WaitForWindow(display, "unchained - ", kWindowShownMs);
    if (window != 0) Xdotool(display, "windowfocus --sync " + std::to_string(window));
  }

  bool Shown() const { return window != 0; }
  ChildProcess& Process() { return process; }

  void Keys(const std::string& keys) { Xdotool(display, "key --window " + std::to_string(window) + " --delay 120 " + keys); }
  void ClickAt(int x, int y) {
    Xdotool(display, "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) +
                         " click 1");
  }

  std::string Title() const {
    std::string title = CommandOutput("env DISPLAY=" + display + " xdotool getwindowname " + std::to_string(window));
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
  }

  // The frame held once the title names a frame held, other than the title before; -1 if none comes.
  int64_t HeldFrame() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLandMs);
    std::string settled;
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string title = Title();
      if (title != settled) {
        settled = title;
        since = std::chrono::steady_clock::now();
      } else if (title != lastHeld && title.find("paused at f") != std::string::npos &&
                 std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(kSettledMs)) {
        lastHeld = title;
        return std::stoll(title.substr(title.find("paused at f") + 11));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  // F12's picture of the frame on the window; empty if none was saved.
  std::string Shot() {
    const std::string path = dir.Path("unchained-" + std::string(4 - std::to_string(shots + 1).size(), '0') +
                                      std::to_string(shots + 1) + ".png");
    Keys("F12");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLandMs);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ignored;
      if (std::filesystem::file_size(path, ignored) > 0) {  // whole: it is renamed into place once written
        ++shots;
        return path;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }

  int Close() { return CloseUntilEnded(display, "unchained - ", process, kEndMs); }

 private:
  static ChildProcess Start(const std::string& display, const ScratchDir& dir, std::vector<std::string> options) {
    std::vector<std::string> arguments = {UNCHAINED_BINARY, "--scale", "1"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("PLAY");
    setenv("DISPLAY", display.c_str(), 1);
    ChildProcess child = ChildProcess::Exec(arguments, dir.Path(""));
    unsetenv("DISPLAY");
    return child;
  }

  std::string display;
  const ScratchDir& dir;
  ChildProcess process;
  unsigned long window = 0;
  std::string lastHeld;
  int shots = 0;
};

uint64_t FirstFrameOf(const std::vector<LoggedFrame>& log, const std::string& scene, uint32_t sceneFrame = 0) {
  for (const LoggedFrame& f : log) {
    if (f.scene == scene && (sceneFrame == 0 || f.sceneFrame == sceneFrame)) return f.frame;
  }
  return UINT64_MAX;
}

uint64_t FrameAtOrAfterUs(const std::vector<LoggedFrame>& log, uint64_t us) {
  for (const LoggedFrame& f : log) {
    if (f.timeUs >= us) return f.frame;
  }
  return log.back().frame;
}

// Seeks, steps and pauses in one session, each landing checked against the headless run.
TEST(Timeline, EverySeekLandsOnTheHeadlessFrame) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  const std::string keys = "esc@cube+3s";  // the cube ends early: the scenes after it start sooner
  const std::vector<LoggedFrame> log = HeadlessLog(dir, keys);
  ASSERT_GT(log.size(), 19000u);
  const uint64_t cubeFirstIteration = FirstFrameOf(log, "cube", 1);
  const uint64_t ballsStart = FirstFrameOf(log, "balls");
  const uint64_t last = log.back().frame;

  struct Case {
    const char* action;  // keys typed, or a click on the bar
    uint64_t expected;   // UINT64_MAX: checked by the picture alone
  };
  const std::vector<Case> cases = {
      {"start at cube#1", cubeFirstIteration},
      {"period", cubeFirstIteration + 1},
      {"Right", cubeFirstIteration + 2},
      {"comma", cubeFirstIteration + 1},
      {"Left", cubeFirstIteration},
      {"Next", ballsStart},  // past the recorded Esc, forward
      {"Prior", FirstFrameOf(log, "cube")},  // and back across it
      {"Home", 0},
      {"Next", FirstFrameOf(log, "opening")},
      {"Next Next", FirstFrameOf(log, "wobble")},  // the second seek starts while the first runs
      {"shift+Right", FrameAtOrAfterUs(log, log[FirstFrameOf(log, "wobble")].timeUs + 30'000'000)},
      {"shift+Left", FrameAtOrAfterUs(log, log[FrameAtOrAfterUs(log, log[FirstFrameOf(log, "wobble")].timeUs + 30'000'000)].timeUs - 30'000'000)},
      {"click at the end of the bar", last},  // the last frame: the closing page
      {"Left", last - 1},
      {"click in the middle of the bar", UINT64_MAX},
  };

  Watched watched(display, dir, {"--keys", keys, "--at", "cube#1", "--paused"});
  ASSERT_TRUE(watched.Shown());
  std::vector<uint64_t> landed;
  std::vector<std::string> shots;
  for (const Case& c : cases) {
    const std::string action = c.action;
    if (action == "click at the end of the bar") {
      watched.ClickAt(327, 243);
    } else if (action == "click in the middle of the bar") {
      watched.ClickAt(164, 243);
    } else if (!action.starts_with("start")) {
      watched.Keys(action);
    }
    const int64_t frame = watched.HeldFrame();
    ASSERT_GE(frame, 0) << action << ": no frame held";
    if (c.expected != UINT64_MAX) {
      EXPECT_EQ(static_cast<uint64_t>(frame), c.expected) << action;
    } else {
      EXPECT_NEAR(static_cast<double>(frame), static_cast<double>(last) / 2, last / 50.0) << action;
    }
    landed.push_back(static_cast<uint64_t>(frame));
    shots.push_back(watched.Shot());
    ASSERT_FALSE(shots.back().empty()) << action << ": F12 saved nothing";
  }
  EXPECT_EQ(watched.Close(), 0) << "closed past every scripted key";

  const std::vector<std::string> expected = HeadlessShots(dir, keys, landed);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ReadFile(shots[i]), ReadFile(expected[i])) << cases[i].action << ": frame " << landed[i];
  }
}

TEST(Timeline, PauseHoldsTheFrameAndResumeGoesOn) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  Watched watched(display, dir, {"--at", "wobble+1s"});
  ASSERT_TRUE(watched.Shown());
  watched.Keys("space");
  const int64_t held = watched.HeldFrame();
  ASSERT_GT(held, 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(watched.Title().find("paused at f" + std::to_string(held) + ","), watched.Title().find("paused at f"))
      << "no frame went by in 2 s of pause: " << watched.Title();
  watched.Keys("p");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(watched.Title().find("paused"), std::string::npos) << "P resumed";
  watched.Keys("p");
  EXPECT_GT(watched.HeldFrame(), held + 10) << "the show went on while not paused";
  EXPECT_EQ(watched.Close(), 0);
}

// Keys typed in the window are kept at their frames: the saved session replays into the same
// frame log, after a normal end and after a stop signal alike.
TEST(Timeline, ASavedSessionReplaysByteForByte) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  {
    Watched watched(display, dir, {"--at", "cube+1s", "--trace", "window.jsonl", "--save-keys", "closed.keys"});
    ASSERT_TRUE(watched.Shown());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    watched.Keys("a Escape Escape Escape Escape Escape Escape");  // one Esc in five the cube takes for its own command
    watched.Keys("Left");  // 5 s back: the keys typed since are the future it leaves
    std::this_thread::sleep_for(std::chrono::seconds(1));
    watched.Keys("space q space");  // typed while paused: it goes in as the show moves on
    watched.Keys("Escape Escape Escape Escape Escape Escape");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(watched.Close(), 0);
  }
  const std::string saved = ReadFile(dir.Path("closed.keys"));
  ASSERT_NE(saved.find("esc@f"), std::string::npos) << saved;
  ASSERT_NE(saved.find("q@f"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("a@f"), std::string::npos) << "the seek back left the keys typed after it: " << saved;
  std::string script = saved.substr(0, saved.find('\n'));
  const std::string replay = dir.Path("replay.jsonl");
  ChildProcess headless = ChildProcess::Exec({UNCHAINED_BINARY, "--headless", "--keys", script, "--trace", replay, "PLAY"});
  ASSERT_EQ(headless.Wait(kEndMs), 0);
  const std::vector<std::string> window = Lines(ReadFile(dir.Path("window.jsonl")));
  const std::vector<std::string> replayed = Lines(ReadFile(replay));
  ASSERT_GT(window.size(), 100u);
  for (size_t i = 0; i + 1 < window.size(); ++i) ASSERT_EQ(window[i], replayed[i]) << "frame " << i;

  // Without outputs the seeks start from snapshots, which are made again with each key typed.
  Watched stopped(display, dir, {"--at", "credits+0s", "--save-keys", "stopped.keys"});
  ASSERT_TRUE(stopped.Shown());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  stopped.Keys("x");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  stopped.Keys("space");
  std::vector<uint64_t> held;
  std::vector<std::string> shots;
  for (const char* step : {"", "Left", "Left"}) {  // held, then back two frames, across no key
    if (*step != '\0') stopped.Keys(step);
    const int64_t frame = stopped.HeldFrame();
    ASSERT_GT(frame, 0) << step;
    held.push_back(static_cast<uint64_t>(frame));
    shots.push_back(stopped.Shot());
  }
  EXPECT_EQ(held[1], held[0] - 1);
  EXPECT_EQ(held[2], held[0] - 2);
  ASSERT_TRUE(stopped.Process().Signal(SIGTERM));
  EXPECT_EQ(stopped.Process().Wait(kEndMs), 128 + SIGTERM);
  const std::string stoppedKeys = ReadFile(dir.Path("stopped.keys"));
  ASSERT_NE(stoppedKeys.find("x@f"), std::string::npos) << stoppedKeys;
  const uint64_t typedAt = std::stoull(stoppedKeys.substr(stoppedKeys.find("x@f") + 3));
  EXPECT_LT(typedAt, held[2]) << "the key lies before the frames stepped back to, and is kept";
  const std::vector<std::string> expected = HeadlessShots(dir, stoppedKeys.substr(0, stoppedKeys.find('\n')), held);
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(ReadFile(shots[i]), ReadFile(expected[i])) << "frame " << held[i];
}

TEST(Timeline, AMomentPastTheEndIsRefusedBeforeAnyOutput) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready());
  ScratchDir dir;
  setenv("DISPLAY", display.Name().c_str(), 1);
  const std::string err = dir.Path("err.txt");
  const std::string command = std::string("'") + UNCHAINED_BINARY + "' --at f99999 --trace '" + dir.Path("t.jsonl") +
                              "' --save-keys '" + dir.Path("k.keys") + "' PLAY 2>'" + err + "'";
  const int status = std::system(WithDeadline(command, 120).c_str());
  unsetenv("DISPLAY");
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(ReadFile(err), "unchained: --at f99999: the show never reaches that moment\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("t.jsonl")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("k.keys")));
}

}  // namespace
