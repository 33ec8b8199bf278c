// The keyboard and its controller: scan codes (set 1) arriving at port 0x60 with IRQ 1.
//   0x60 read: the last byte the keyboard sent; reading takes it from the output buffer.
//   0x61 read/write: system control port B; a pulse on bit 7 acknowledges the keyboard.
//   0x64 read: status, bit 0 set while the output buffer holds an unread byte.
// The keyboard sends one byte at a time: the next is delivered only after the previous
// one was read and its interrupt ended with an EOI at the interrupt controller.
#pragma once

#include <bitset>
#include <cstdint>

struct ScanCode {
  uint8_t code = 0;       // make code, set 1
  bool extended = false;  // sent with the 0xE0 prefix
};

// A key held from downNs to upNs: its make code, the keyboard's own typematic repeats
// while held (after 500 ms, then 10.9 per second: the power-on defaults), its break code.
void KeyboardPressKey(uint64_t downNs, uint64_t upNs, ScanCode key);
// One make (release false) or break code at atNs, for hosts whose own key repeat stands
// in for the typematic.
void KeyboardKeyEvent(uint64_t atNs, ScanCode key, bool release);

void KeyboardReset();
uint8_t KeyboardReadData();
uint8_t KeyboardReadStatus();
uint8_t KeyboardReadControl();
void KeyboardWriteControl(uint8_t value);

// Time of the next byte due, or UINT64_MAX.
uint64_t KeyboardNextByteNs();
// Delivers the next byte if it is due and the interrupt can be taken; true if it was.
bool KeyboardDeliverDue(uint64_t nowNs);

// What the keyboard has delivered at port 0x60 since reset: how many bytes, and the keys
// whose last code delivered was a make (index: make code, plus 0x80 for the 0xE0 keys).
struct KeyboardDelivered {
  uint64_t bytes = 0;
  std::bitset<256> down;
};
KeyboardDelivered KeyboardDeliveredState();
