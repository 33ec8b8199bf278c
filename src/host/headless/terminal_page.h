// The closing text page printed on a terminal: code page 437 as the Unicode characters its
// glyphs show, each cell in the colours the VGA shows it in (24-bit ANSI colours).
#pragma once

#include <string>

#include "platform/machine.h"

// 25 lines, then the cursor moved back to row, column of the page.
std::string TerminalPage(const TextScreen& screen, unsigned cursorRow, unsigned cursorColumn);

// Writes page to fd, with the stop signals caught (CatchStopSignals). A stop signal while it
// is written (StopSignalExit() then says which) ends it there with the colours reset and the
// line ended, so the terminal is left in its normal state.
void PrintTerminalPage(const std::string& page, int fd);

// On a terminal, the show's closing page is left on standard output too, as DOS would leave it:
// where the program set the text mode again and the screen is in it.
void PrintClosingPageOnTerminal();
