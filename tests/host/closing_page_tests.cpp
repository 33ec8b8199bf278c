// A stop signal at the closing page, after the show has ended, in each host and with each
// output: the outputs were completed when the show ended and stay, and the exit code is the
// signal's.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process_support.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "xvfb_support.h"

namespace {

// Esc in every scene that takes it: the show reaches its closing page in a few thousand frames.
constexpr const char* kShortShow =
    "esc@dots+0.3s,esc@dots+0.6s,esc@cube+0.3s,esc@cube+0.6s,esc@cube+0.9s,esc@balls+0.3s,esc@balls+0.6s,"
    "esc@credits+0.3s,esc@credits+0.6s,esc@water+0.3s,esc@water+0.6s,esc@endscroll+0.3s";
// Deadlines for a loaded machine and a sanitizer build: the window runs the show headless up
// to its last scene, then that scene in real time.
constexpr int kPageUpMs = 240000;
constexpr int kEndMs = 60000;

enum class Host { Window, Terminal };  // the page in the window, or printed on a terminal
enum class Output { FrameLog, Shots, Video };

struct Case {
  const char* name;
  Host host;
  Output output;
  int signal;
};

// Names the case in the test list.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> OutputArguments(Output output, const std::string& folder) {
  switch (output) {
    case Output::FrameLog:
      return {"--trace", folder + "/show.jsonl"};
    case Output::Shots:
      return {"--shot", "f100:" + folder + "/early.png", "--shot", "endscroll+0.2s:" + folder + "/late.png"};
    case Output::Video:
      return {"--video", folder + "/show.mp4"};
  }
  return {};
}

std::set<std::string> OutputNames(Output output) {
  switch (output) {
    case Output::FrameLog:
      return {"show.jsonl"};
    case Output::Shots:
      return {"early.png", "late.png"};
    case Output::Video:
      return {"show.mp4"};
  }
  return {};
}

std::vector<std::string> Command(std::vector<std::string> head, const std::vector<std::string>& outputs) {
  head.insert(head.end(), outputs.begin(), outputs.end());
  head.push_back("PLAY");
  return head;
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Whether the process is waiting in a write to its standard output.
bool WritingStandardOutput(pid_t pid) {
  const std::string call = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  return call.rfind(std::to_string(SYS_write) + " 0x1 ", 0) == 0;
}

// Polls until ready says yes, the child ends or the deadline passes.
bool WaitFor(ChildProcess& child, int timeoutMs, const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline && !child.Ended()) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A terminal whose output is stopped, as by Ctrl+S: a page printed on it waits, unwritten.
struct StoppedTerminal {
  StoppedTerminal() { ready = openpty(&master, &slave, nullptr, nullptr, nullptr) == 0 && tcflow(slave, TCOOFF) == 0; }
  ~StoppedTerminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  // Lets the output go on, and reads everything the program wrote until it has ended.
  std::string ResumeAndRead(ChildProcess& child) {
    tcflow(slave, TCOON);
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndMs);
    pollfd readable{master, POLLIN, 0};
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      if (slave >= 0 && child.Ended()) {
        close(slave);  // the last writer gone, the master reads what is left and then fails
        slave = -1;
      }
      if (poll(&readable, 1, 50) != 1) continue;
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      shown.append(buffer, static_cast<size_t>(got));
    }
    return shown;
  }

  int master = -1;
  int slave = -1;
  bool ready = false;
};

void ExpectWholeOutputs(Output output, const std::string& folder, const std::string& undisturbed) {
  switch (output) {
    case Output::FrameLog: {
      const std::string log = ReadFile(folder + "/show.jsonl");
      const std::vector<std::string> lines = Lines(log);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().rfind("{\"end\":true,\"exit_code\":0,", 0), 0u) << "the end line";
      EXPECT_TRUE(log == ReadFile(undisturbed + "/frames.jsonl")) << "the frame log of an undisturbed run";
      break;
    }
    case Output::Shots:
      for (const char* shot : {"early.png", "late.png"}) {
        const std::string path = folder + "/" + shot;
        EXPECT_EQ(CommandOutput("identify -format '%m %w %h' '" + path + "' 2>&1"), "PNG 320 200") << shot;
        EXPECT_TRUE(ReadFile(path) == ReadFile(undisturbed + "/" + shot)) << shot << " as an undisturbed run takes it";
      }
      break;
    case Output::Video: {
      const size_t frames = Lines(ReadFile(undisturbed + "/frames.jsonl")).size() - 1;  // less its end line
      const std::string probe = CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                              "stream=codec_name,nb_read_frames -of default=noprint_wrappers=1 '" +
                                              folder + "/show.mp4' 2>&1");
      EXPECT_EQ(probe, "codec_name=h264\nnb_read_frames=" + std::to_string(frames) + "\n") << "every frame of the show";
      break;
    }
  }
}

class ClosingPage : public testing::TestWithParam<Case> {};

TEST_P(ClosingPage, AStopSignalThereKeepsTheCompletedOutputsAndExitsWithItsCode) {
  const Case& c = GetParam();
  ScratchDir dir;
  const std::string undisturbed = dir.Path("undisturbed");
  const std::string kept = dir.Path("kept");
  std::filesystem::create_directories(undisturbed);
  std::filesystem::create_directories(kept);
  // The undisturbed run: its frame log, and its shots where the shots are compared. The window
  // starts watching at the end scroller, and its outputs with it.
  std::vector<std::string> start = {UNCHAINED_BINARY, "--headless", "--keys", kShortShow};
  if (c.host == Host::Window) start.insert(start.end(), {"--from", "endscroll"});
  start.insert(start.end(), {"--trace", undisturbed + "/frames.jsonl"});
  const std::vector<std::string> reference =
      Command(start, c.output == Output::Shots ? OutputArguments(c.output, undisturbed) : std::vector<std::string>{});
  ASSERT_EQ(ChildProcess::Exec(reference).Wait(kPageUpMs), 0);

  std::optional<VirtualDisplay> display;
  std::optional<StoppedTerminal> terminal;
  std::optional<ChildProcess> show;
  if (c.host == Host::Window) {
    display.emplace();
    ASSERT_TRUE(display->Ready());
    setenv("DISPLAY", display->Name().c_str(), 1);
    show.emplace(ChildProcess::Exec(
        Command({UNCHAINED_BINARY, "--scale", "1", "--from", "endscroll", "--keys", kShortShow}, OutputArguments(c.output, kept))));
    unsetenv("DISPLAY");
  } else {
    terminal.emplace();
    ASSERT_TRUE(terminal->ready);
    show.emplace(ChildProcess::Exec(Command({UNCHAINED_BINARY, "--headless", "--keys", kShortShow}, OutputArguments(c.output, kept)),
                                    "", terminal->slave));
  }
  // The outputs are there once the show has ended, before the page waits.
  ASSERT_TRUE(WaitFor(*show, kPageUpMs, [&] { return NamesIn(kept) == OutputNames(c.output); }))
      << "the outputs were not completed when the show ended; exit code " << show->ExitCode();
  if (c.host == Host::Window) {
    ASSERT_NE(WaitForWindow(display->Name(), "unchained - shell", kEndMs), 0u) << "the closing page in the window";
  } else {
    ASSERT_TRUE(WaitFor(*show, kEndMs, [&] { return WritingStandardOutput(show->Pid()); })) << "the page printed on the terminal";
  }
  ASSERT_TRUE(show->Signal(c.signal)) << "the page did not wait; exit code " << show->ExitCode();
  if (c.host == Host::Terminal) {
    const std::string shown = terminal->ResumeAndRead(*show);
    const size_t lastEscape = shown.rfind('\x1b');
    ASSERT_NE(lastEscape, std::string::npos) << "the page cut short";
    EXPECT_EQ(shown.substr(lastEscape, 4), "\x1b[0m") << "the colours reset";
    EXPECT_EQ(shown.substr(lastEscape + 4).find_first_not_of("\r\n"), std::string::npos) << "only the line's end follows";
  }
  EXPECT_EQ(show->Wait(kEndMs), 128 + c.signal) << "an exit code of its own, not death by the signal";
  EXPECT_EQ(NamesIn(kept), OutputNames(c.output)) << "the outputs kept, and no temporary file";
  ExpectWholeOutputs(c.output, kept, undisturbed);
}

// Each host with each output, and each signal in each host.
const Case kCases[] = {
    {"WindowFrameLog", Host::Window, Output::FrameLog, SIGINT},
    {"WindowShots", Host::Window, Output::Shots, SIGTERM},
    {"WindowVideo", Host::Window, Output::Video, SIGHUP},
    {"TerminalFrameLog", Host::Terminal, Output::FrameLog, SIGTERM},
    {"TerminalShots", Host::Terminal, Output::Shots, SIGHUP},
    {"TerminalVideo", Host::Terminal, Output::Video, SIGINT},
};

INSTANTIATE_TEST_SUITE_P(HostsAndOutputs, ClosingPage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
