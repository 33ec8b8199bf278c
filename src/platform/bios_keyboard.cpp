#include "platform/bios_keyboard.h"

#include "platform/pc.h"
#include "platform/virtual_time.h"

namespace {

constexpr unsigned kBufferWords = 16;

// Characters for scan codes 0x00-0x39, unshifted and shifted; 0 where the key gives none.
constexpr char kNormal[] =
    "\0\x1b" "1234567890-=\b\t" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b" "!@#$%^&*()_+\b\t" "QWERTYUIOP{}\r\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0*\0 ";
constexpr uint8_t kLastCharacterKey = 0x39;

enum ShiftBits : uint8_t { kRightShift = 1, kLeftShift = 2, kCtrl = 4, kAlt = 8, kCapsLock = 0x40 };

struct KeyboardBuffer {
  uint16_t words[kBufferWords] = {};
  unsigned head = 0;
  unsigned tail = 0;
  uint8_t shift = 0;
  bool extended = false;
};
KeyboardBuffer bios;

void Store(uint16_t word) {
  const unsigned next = (bios.tail + 1) % kBufferWords;
  if (next == bios.head) return;
  bios.words[bios.tail] = word;
  bios.tail = next;
}

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// The key word of a make code, or 0 when the key stores nothing.
uint16_t Translate(uint8_t code, bool extended) {
  const uint16_t scan = static_cast<uint16_t>(code << 8);
  if (code > kLastCharacterKey) {
    if (code >= 0x3B && code <= 0x44) {  // F1-F10 move by shift state
      const uint8_t base = (bios.shift & kAlt) ? 0x68 : (bios.shift & kCtrl) ? 0x5E : (bios.shift & 3) ? 0x54 : 0x3B;
      return static_cast<uint16_t>((base + code - 0x3B) << 8);
    }
    if (extended) return static_cast<uint16_t>(scan | 0xE0);  // grey cursor block
    if (code == 0x4A) return scan | '-';
    if (code == 0x4E) return scan | '+';
    return scan;
  }
  if (extended) {
    if (code == 0x1C) return 0x1C0D;  // keypad Enter, as function 00h reports it
    if (code == 0x35) return 0x352F;  // keypad '/'
    return 0;
  }
  const char normal = kNormal[code];
  if (bios.shift & kAlt) return scan;
  if (bios.shift & kCtrl) {
    if (IsLetter(normal)) return static_cast<uint16_t>(scan | (normal - 'a' + 1));
    if (code == 0x1C) return scan | '\n';
    if (code == 0x01 || code == 0x0E) return scan | (code == 0x01 ? 0x1B : 0x7F);
    return 0;
  }
  bool shifted = (bios.shift & (kLeftShift | kRightShift)) != 0;
  if (IsLetter(normal) && (bios.shift & kCapsLock)) shifted = !shifted;
  const char c = shifted ? kShifted[code] : normal;
  return c == 0 ? 0 : static_cast<uint16_t>(scan | static_cast<uint8_t>(c));
}

// Shift, Ctrl, Alt and Caps Lock keep state and store nothing; true if code was one.
bool TrackShiftKeys(uint8_t code, bool release, bool extended) {
  uint8_t bit = 0;
  switch (code) {
    case 0x2A: bit = extended ? 0 : kLeftShift; break;  // E0 2A is a fake shift of the grey keys
    case 0x36: bit = extended ? 0 : kRightShift; break;
    case 0x1D: bit = kCtrl; break;
    case 0x38: bit = kAlt; break;
    case 0x3A:
      if (!release) bios.shift ^= kCapsLock;
      return true;
    default: return false;
  }
  if (release) {
    bios.shift &= static_cast<uint8_t>(~bit);
  } else {
    bios.shift |= bit;
  }
  return true;
}

}  // namespace

void BiosKeyboardTakeScanCode(uint8_t code) {
  if (code == 0xE0 || code == 0xE1) {
    bios.extended = true;
    return;
  }
  const bool extended = bios.extended;
  bios.extended = false;
  const bool release = (code & 0x80) != 0;
  const uint8_t make = code & 0x7F;
  if (TrackShiftKeys(make, release, extended) || release) return;
  const uint16_t word = Translate(make, extended);
  if (word != 0) Store(word);
}

void BiosKeyboardInterrupt() {
  const uint8_t code = PortIn(0x60);
  const uint8_t control = PortIn(0x61);
  PortOut(0x61, control | 0x80);
  PortOut(0x61, control);
  BiosKeyboardTakeScanCode(code);
  PortOut(0x20, 0x20);
}

void BiosKeyboardReset() { bios = KeyboardBuffer{}; }

bool BiosKeyboardHasKey() { return bios.head != bios.tail; }

uint16_t BiosKeyboardTakeKey() {
  const uint16_t word = bios.words[bios.head];
  bios.head = (bios.head + 1) % kBufferWords;
  return word;
}

unsigned BiosKeyboardBuffered(uint16_t words[15]) {
  unsigned count = 0;
  for (unsigned at = bios.head; at != bios.tail; at = (at + 1) % kBufferWords) words[count++] = bios.words[at];
  return count;
}

bool BiosKeyWaiting() {
  PlatformEnter();
  Charge(Profile->biosCallNs);
  return BiosKeyboardHasKey();
}

uint16_t BiosReadKey() {
  PlatformEnter();
  while (!BiosKeyboardHasKey()) {
    // The BIOS idles until the next interrupt; nothing else happens meanwhile.
    VirtualNowNs = NextEventNs == UINT64_MAX ? VirtualNowNs + Profile->biosCallNs : NextEventNs;
    PlatformEnter();
  }
  Charge(Profile->biosCallNs);
  const uint16_t word = BiosKeyboardTakeKey();
  return (word & 0xFF) == 0xE0 ? word & 0xFF00 : word;  // function 00h reports grey keys with character 0
}
