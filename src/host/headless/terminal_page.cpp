/*
 * Turns an 80 x 25 text screen into UTF-8 with ANSI colour sequences and writes it to a
 * descriptor. PrintClosingPageOnTerminal fetches the screen and cursor, TerminalPage builds the
 * complete string, and PrintTerminalPage sends it until done or stopped. Since write goes past
 * stdio's buffer, stdout is flushed first to keep the output in order.
 */
#include "host/headless/terminal_page.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include "data/embedded.h"
#include "host/common/stop_signals.h"

namespace {

// Handles code points up to 0xFFFF, enough for the two-byte table entries: 0x2588 becomes E2 96
// 88.
void AppendUtf8(std::string& out, unsigned point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | point >> 6);
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | point >> 12);
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

void AppendColour(std::string& out, bool background, uint32_t rgb) {
  out += background ? "\x1b[48;2;" : "\x1b[38;2;";
  out += std::to_string(rgb >> 16 & 0xFF) + ";" + std::to_string(rgb >> 8 & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

// False once a stop signal came; a terminal that went away ends the writing too.
bool WriteUntilStopped(int fd, const char* data, size_t size) {
  while (size > 0 && StopSignalExit() == 0) {
    const ssize_t wrote = write(fd, data, size);
    // An interrupted write goes round again, where the loop checks for a stop signal. Other errors
    // return true, so the caller sends no reset to a terminal that is gone.
    if (wrote < 0 && errno != EINTR) return true;
    if (wrote > 0) {
      data += wrote;
      size -= static_cast<size_t>(wrote);
    }
  }
  return StopSignalExit() == 0;
}

}  // namespace

std::string TerminalPage(const TextScreen& screen, unsigned cursorRow, unsigned cursorColumn) {
  std::string out;
  int lastAttr = -1;
  for (unsigned row = 0; row < 25; ++row) {
    for (unsigned column = 0; column < 80; ++column) {
      const uint8_t code = screen.cells[(row * 80 + column) * 2];
      const uint8_t attr = screen.cells[(row * 80 + column) * 2 + 1];
      if (attr != lastAttr) {
        AppendColour(out, false, screen.colours[attr & 0x0F]);
        AppendColour(out, true, screen.colours[attr >> 4 & 0x07]);  // bit 7 blinks, it is no colour
        lastAttr = attr;
      }
      AppendUtf8(out, Cp437UnicodeData[2 * code] | Cp437UnicodeData[2 * code + 1] << 8);
    }
    // Resetting before the line break keeps the background from spilling past column 80. No
    // attribute byte equals -1, so the next row sets its colours afresh.
    out += "\x1b[0m";
    lastAttr = -1;
    if (row < 24) out += "\n";
  }
  // The cursor is on row 24 now, so row 5 needs 19 steps up. A count of 0 would be taken as 1,
  // hence the conditions here and for the column.
  if (cursorRow < 24) out += "\x1b[" + std::to_string(24 - cursorRow) + "A";
  out += "\r";
  if (cursorColumn > 0) out += "\x1b[" + std::to_string(cursorColumn) + "C";
  return out;
}

void PrintTerminalPage(const std::string& page, int fd) {
  if (!WriteUntilStopped(fd, page.data(), page.size())) {
    // A sequence cut short is cancelled by the escape that starts the next one.
    constexpr char kReset[] = "\x1b[0m\r\n";
    [[maybe_unused]] const ssize_t ignored = write(fd, kReset, sizeof kReset - 1);
  }
}

void PrintClosingPageOnTerminal() {
  const TextScreen screen = MachineTextScreen();
  if (!screen.textMode || !screen.modeWasSet || !isatty(STDOUT_FILENO)) return;
  const ConsoleState console = MachineConsoleState();
  std::fflush(stdout);
  PrintTerminalPage(TerminalPage(screen, console.cursorRow, console.cursorColumn), STDOUT_FILENO);
}
