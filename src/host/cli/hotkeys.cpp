/*
 * Holds the window's key table in a function-local static, built on the first call and returned by
 * reference, so callers share one list. Rows that give no third value keep inPage's default of
 * true.
 */
#include "host/cli/hotkeys.h"

const std::vector<HotkeyRow>& Hotkeys() {
  static const std::vector<HotkeyRow> rows = {
      {"Space or P", "pause, resume"},
      {". or Right", "paused: one frame on"},
      {", or Left", "paused: one frame back"},
      {"Left, Right", "5 s back, on"},
      {"Shift+Left, Shift+Right", "30 s back, on"},
      {"Page Up, Page Down", "the scene's start before, after"},
      {"Home", "the start"},
      {"F1 or ?", "this help, on or off"},
      {"F11 or Alt+Enter", "fullscreen, on or off", false},
      {"F12", "save the frame as unchained-NNNN.png here", false},
      {"Tab", "the inspector, on or off", false},
      {"Esc, other keys", "the show's keys"},
  };
  return rows;
}
