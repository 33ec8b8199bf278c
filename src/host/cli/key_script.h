// Keys typed by script (--keys): comma-separated KEY@WHEN or KEY@WHEN~SECONDS, KEY one of
// esc enter space tab, a letter (upper case with Shift), a digit, or * + - .
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli/when.h"
#include "platform/keyboard_controller.h"

// A key held for this long unless the script says ~SECONDS.
inline constexpr uint64_t KeyTapNs = 100'000'000;

// Left Shift, held around a key that a US keyboard types with Shift.
inline constexpr ScanCode LeftShiftKey{0x2A, false};

struct KeyName {
  std::string name;
  ScanCode key;
  bool shift = false;
};

// The scriptable keys on a US keyboard, scan code set 1.
std::span<const KeyName> UsKeyNames();
const KeyName* FindUsKey(std::string_view name);
// The name a script gives that key with Shift held or not (the unshifted one where Shift
// names no other), or null where it has none.
const KeyName* FindUsKeyOf(ScanCode key, bool shift);

struct KeyScriptEntry {
  ScanCode key;
  bool shift = false;
  When when;
  uint64_t holdNs = KeyTapNs;
  std::string text;  // the entry as written
};

// The entries in the order written. On failure error names the bad entry and its fault.
std::optional<std::vector<KeyScriptEntry>> ParseKeyScript(std::string_view script, std::string* error);
