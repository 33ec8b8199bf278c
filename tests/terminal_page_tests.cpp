/*
 * Checks the string of terminal escapes that TerminalPage builds from a screen of character and
 * attribute byte pairs.
 */
#include <gtest/gtest.h>

#include "host/terminal_page.h"

namespace {

TEST(TerminalPage, DrawsCodePage437InTheScreensColoursAndPlacesTheCursor) {
  TextScreen screen;
  for (unsigned cell = 0; cell < 25 * 80; ++cell) {
    screen.cells[2 * cell] = ' ';
    // Foreground 14 on background 0: colour 14 is 0xEEEEEE below, hence the 238;238;238 expected.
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
  // Line feeds stand between the 25 rows, with none after the last.
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 24);
  EXPECT_TRUE(page.ends_with("\x1b[0m\x1b[6A\r")) << "back up from row 24 to row 18, column 0";
}

}  // namespace
