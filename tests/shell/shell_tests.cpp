// Start-up, the start guard and the program's end.
#include <gtest/gtest.h>

#include <string>

#include "machine_test_support.h"
#include "platform/bios_keyboard.h"
#include "platform/interrupt_vectors.h"
#include "platform/video_memory.h"
#include "shell/show.h"
#include "shell/start_guard.h"

namespace {

// Exit code of a run that the guard let through: the first scene starts and the host stops
// the program there, through its exit chain.
constexpr int kShowStarted = 42;

// Records whether the keyboard filter was in place when the show wrote to the console, and
// stops the show as soon as its first scene begins.
class GuardHost : public RecordingHost {
 public:
  void OnStandardOutput(std::string_view text) override {
    RecordingHost::OnStandardOutput(text);
    filterInstalledAtOutput = InterruptVectors[9] != BiosKeyboardInterrupt;
  }
  void OnScene(std::string_view name) override {
    if (name != "shell") MachineRequestStop(kShowStarted);
  }
  bool filterInstalledAtOutput = false;
};

std::string ScreenRow(unsigned row) {
  std::string text;
  for (unsigned column = 0; column < 80; ++column) text += static_cast<char>(VideoPlaneByte(0, (row * 80 + column) * 2));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(StartGuard, RefusesAnythingButTheLaunchWordFirst) {
  const struct {
    std::string tail;
    int exitCode;
  } cases[] = {
      {"", 1},
      {"   ", 1},
      {" play", 1},
      {" PLAYX", 1},
      {" XPLAY", 1},
      {" PLA", 1},
      {" PLAY", kShowStarted},
      {"\tPLAY", kShowStarted},
      {" PLAY some more words", kShowStarted},
      {" PLAY\tand a tab", kShowStarted},
  };
  for (const auto& c : cases) {
    GuardHost host;
    host.pixels = false;
    EXPECT_EQ(RunOnMachine(host, ShowMain, c.tail), c.exitCode) << '"' << c.tail << '"';
    if (c.exitCode == 1) {
      EXPECT_EQ(host.output, "Run RUN_ME for watching the demo..\r\n");
      EXPECT_TRUE(host.filterInstalledAtOutput);
    } else {
      EXPECT_EQ(host.output, "");
    }
    EXPECT_EQ(InterruptVectors[9], BiosKeyboardInterrupt) << "the exit chain puts the BIOS handler back";
    EXPECT_EQ(ExitProc, nullptr);
  }
}

TEST(StartGuard, MessageGoesToTheTextScreenAtTheCursor) {
  GuardHost host;
  host.pixels = false;
  RunOnMachine(host, ShowMain, "");
  EXPECT_EQ(ScreenRow(0), "Run RUN_ME for watching the demo..");
  const ConsoleState console = MachineConsoleState();
  EXPECT_EQ(console.cursorRow, 1);
  EXPECT_EQ(console.cursorColumn, 0);
  EXPECT_EQ(console.textAttr, 7);
}

TEST(StartGuard, LaunchWordIsFourUpperCaseLetters) {
  ASSERT_EQ(LaunchWord.size(), 4u);
  for (char c : LaunchWord) EXPECT_TRUE(c >= 'A' && c <= 'Z');
}

}  // namespace
