// The window's own keys, which never reach the emulated keyboard: one table for the window's
// help over the picture, --help (and so the manual page) and the README; the page's help
// takes the rows it has too.
#pragma once

#include <vector>

struct HotkeyRow {
  const char* keys;
  const char* action;
  bool inPage = true;  // the page has these keys as well
};
const std::vector<HotkeyRow>& Hotkeys();
