/*
 * Parses a key script into timed key presses, and looks up keys by name or by scan code. Both
 * lookups walk one table, built on first use and not changed afterwards, so the pointers they
 * return stay valid. The script is cut at commas, and each piece is cut at its '@' and optional
 * '~' before its key and moment are resolved. The first bad piece ends the parse.
 */
#include "host/cli/key_script.h"

namespace {

// US keyboard rows in set 1: each row's make codes run consecutively from its first key.
struct KeyRow {
  std::string_view keys;
  uint8_t firstCode;
};
constexpr KeyRow LetterRows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
constexpr KeyRow DigitRow = {"1234567890-=", 0x02};

std::vector<KeyName> BuildUsKeyNames() {
  std::vector<KeyName> names = {
      {"esc", {0x01, false}, false},
      {"enter", {0x1C, false}, false},
      {"space", {0x39, false}, false},
      {"tab", {0x0F, false}, false},
      {".", {0x34, false}, false},
  };
  for (const KeyRow& row : LetterRows) {
    for (size_t i = 0; i < row.keys.size(); ++i) {
      const ScanCode key{static_cast<uint8_t>(row.firstCode + i), false};
      // Both cases share one scan code and differ only in the shift flag: 's' is the second key of
      // its row, so "s" and "S" are both 0x1E + 1 = 0x1F.
      const char letter = row.keys[i];
      names.push_back({std::string(1, letter), key, false});
      names.push_back({std::string(1, static_cast<char>(letter - 'a' + 'A')), key, true});
    }
  }
  for (size_t i = 0; i < DigitRow.keys.size(); ++i) {
    const ScanCode key{static_cast<uint8_t>(DigitRow.firstCode + i), false};
    const char symbol = DigitRow.keys[i];
    // The '=' key is listed only as "+", its shifted sign, since "=" is not a scriptable name. The
    // 8 key gets two names, "8" and "*", both with code 0x02 + 7 = 0x09.
    if (symbol == '=') {
      names.push_back({"+", key, true});
    } else {
      names.push_back({std::string(1, symbol), key, false});
    }
    if (symbol == '8') names.push_back({"*", key, true});
  }
  return names;
}

bool Fail(std::string* error, std::string_view entry, const std::string& reason) {
  *error = "bad key script entry \"" + std::string(entry) + "\": " + reason;
  return false;
}

bool ParseHold(std::string_view text, uint64_t* holdNs, std::string* error) {
  // One trailing 's' is optional here, so "~0.5" and "~0.5s" mean the same.
  if (!text.empty() && text.back() == 's') text.remove_suffix(1);
  const std::optional<uint64_t> ns = ParseSecondsNs(text, error);
  if (!ns) return false;
  if (*ns == 0) {
    *error = "a key must be held longer than 0 seconds";
    return false;
  }
  *holdNs = *ns;
  return true;
}

bool ParseEntry(std::string_view text, KeyScriptEntry* entry, std::string* error) {
  if (text.empty()) return Fail(error, text, "empty entry");
  const size_t at = text.find('@');
  if (at == std::string_view::npos) return Fail(error, text, "expected KEY@WHEN");
  const std::string_view keyName = text.substr(0, at);
  const KeyName* key = FindUsKey(keyName);
  if (key == nullptr) return Fail(error, text, "unknown key \"" + std::string(keyName) + "\"");
  std::string_view whenText = text.substr(at + 1);
  const size_t tilde = whenText.find('~');
  std::string reason;
  if (tilde != std::string_view::npos) {
    // Without a '~' holdNs keeps its KeyTapNs default. A failure further down can leave the entry
    // half filled, which is harmless because ParseKeyScript drops it.
    if (!ParseHold(whenText.substr(tilde + 1), &entry->holdNs, &reason)) return Fail(error, text, reason);
    whenText = whenText.substr(0, tilde);
  }
  std::optional<When> when = ParseWhen(whenText, &reason);
  if (!when) return Fail(error, text, reason);
  entry->key = key->key;
  entry->shift = key->shift;
  entry->when = std::move(*when);
  entry->text = std::string(text);
  return true;
}

}  // namespace

std::span<const KeyName> UsKeyNames() {
  static const std::vector<KeyName> names = BuildUsKeyNames();
  return names;
}

const KeyName* FindUsKey(std::string_view name) {
  for (const KeyName& key : UsKeyNames()) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

const KeyName* FindUsKeyOf(ScanCode key, bool shift) {
  const KeyName* plain = nullptr;
  for (const KeyName& k : UsKeyNames()) {
    if (k.key.code != key.code || k.key.extended != key.extended) continue;
    if (k.shift == shift) return &k;
    // Remember the unshifted name as a fallback: the 1 key with Shift yields "1". The reverse does
    // not hold, so code 0x0D without Shift yields null, as only "+" names it.
    if (!k.shift) plain = &k;
  }
  return plain;
}

std::optional<std::vector<KeyScriptEntry>> ParseKeyScript(std::string_view script, std::string* error) {
  std::vector<KeyScriptEntry> entries;
  size_t begin = 0;
  while (true) {
    const size_t comma = script.find(',', begin);
    // An empty script or a trailing comma gives an empty piece, which ParseEntry refuses, so a
    // successful result has at least one entry.
    const std::string_view text = script.substr(begin, comma == std::string_view::npos ? comma : comma - begin);
    KeyScriptEntry entry;
    if (!ParseEntry(text, &entry, error)) return std::nullopt;
    entries.push_back(std::move(entry));
    if (comma == std::string_view::npos) return entries;
    begin = comma + 1;
  }
}
