// The window's own keys, which never reach the emulated keyboard: one table for the window's
// help over the picture, --help (and so the manual page) and the README.
#pragma once

#include <vector>

struct HotkeyRow {
  const char* keys;
  const char* action;
};
const std::vector<HotkeyRow>& Hotkeys();
