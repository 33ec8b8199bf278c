// The closing text page printed on a terminal: code page 437 as the Unicode characters its
// glyphs show, each cell in the colours the VGA shows it in (24-bit ANSI colours).
#pragma once

#include <string>

#include "platform/machine.h"

// 25 lines, then the cursor moved back to row, column of the page.
std::string TerminalPage(const TextScreen& screen, unsigned cursorRow, unsigned cursorColumn);
