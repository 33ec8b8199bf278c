// The text console behind standard output: characters at the BIOS cursor in the current
// text colour, with line feed, carriage return, backspace and scrolling, as a DOS
// program's console library writes them.
#pragma once

#include <cstdint>
#include <string_view>

struct ConsoleStateInternal {
  bool bound = false;
  uint8_t textAttr = 0x07;
};
extern ConsoleStateInternal Console;

void ConsoleReset();
// Writes text to the screen if the console is bound and the display is in text mode.
void ConsoleWrite(std::string_view text);
