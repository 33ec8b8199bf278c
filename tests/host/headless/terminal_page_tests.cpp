#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_process_support.h"
#include "host/common/stop_signals.h"
#include "host/headless/terminal_page.h"

namespace {

TEST(TerminalPage, DrawsCodePage437InTheScreensColoursAndPlacesTheCursor) {
  TextScreen screen;
  for (unsigned cell = 0; cell < 25 * 80; ++cell) {
    screen.cells[2 * cell] = ' ';
    screen.cells[2 * cell + 1] = 0x0E;
  }
  screen.cells[0] = 0xC9;  // double frame corner
  screen.cells[2] = 'A';
  screen.cells[3] = 0x8C;  // blinking light red on black
  for (unsigned c = 0; c < 16; ++c) screen.colours[c] = c * 0x111111u;
  screen.colours[12] = 0xF03C28;
  const std::string page = TerminalPage(screen, 18, 0);
  EXPECT_EQ(page.rfind("\x1b[38;2;238;238;238m\x1b[48;2;0;0;0m\xE2\x95\x94", 0), 0u) << page.substr(0, 40);
  EXPECT_NE(page.find("\x1b[38;2;240;60;40m\x1b[48;2;0;0;0mA"), std::string::npos);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 24);
  EXPECT_TRUE(page.ends_with("\x1b[0m\x1b[6A\r")) << "back up from row 24 to row 18, column 0";
}

// A terminal that stops reading holds the page's writing up; a stop signal then ends the page
// early, with the colours reset, and the exit code is the signal's.
TEST(TerminalPage, AStopSignalWhileThePageIsPrintedLeavesTheColoursReset) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  std::string page;
  while (page.size() < (1u << 21)) page += "\x1b[38;2;170;170;170m\x1b[48;2;0;0;170m\xE2\x95\x94";
  ChildProcess printer([&] {
    const int fd = open(terminal.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) return 10;
    CatchStopSignals();
    PrintTerminalPage(page, fd);
    return StopSignalExit();
  });

  std::string shown;
  // Reads what the terminal shows; past the writer's end, until nothing more comes.
  const auto readShown = [&](bool untilTheFirstBytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd readable{master, POLLIN, 0};
    char buffer[4096];
    int quietPolls = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (poll(&readable, 1, 50) != 1) {
        if (printer.Ended() && (untilTheFirstBytes || ++quietPolls >= 4)) return;
        continue;
      }
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) return;  // the writer has closed the terminal and all it wrote was read
      shown.append(buffer, static_cast<size_t>(got));
      if (untilTheFirstBytes) return;
    }
  };
  readShown(true);
  ASSERT_FALSE(shown.empty()) << "the page was not written";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the writer fills the terminal and waits
  ASSERT_TRUE(printer.Signal(SIGTERM)) << "the writer ended early, exit code " << printer.ExitCode();
  readShown(false);
  EXPECT_EQ(printer.Wait(60000), 128 + SIGTERM);
  close(master);
  ASSERT_LT(shown.size(), page.size()) << "the page was cut short";
  const size_t lastEscape = shown.rfind('\x1b');
  ASSERT_NE(lastEscape, std::string::npos);
  EXPECT_EQ(shown.substr(lastEscape, 4), "\x1b[0m");
  EXPECT_EQ(shown.substr(lastEscape + 4).find_first_not_of("\r\n"), std::string::npos) << "only the line's end follows";
}

}  // namespace
