// The BIOS keyboard: the IRQ 1 handler that turns scan codes (set 1, US layout) into
// key words (scan code << 8 | character) in the 16-word buffer, with the Shift, Ctrl and
// Alt state and the 0xE0 prefix of the extended keys, and INT 16h functions 00h and 01h.
// The buffer is a ring of 16 words and holds at most 15 keys; a key that finds it full
// is dropped.
#pragma once

#include <cstdint>

// The INT 9 handler: reads port 0x60, acknowledges the keyboard, sends the EOI.
void BiosKeyboardInterrupt();
// The handler's translation of one scan code byte, without the port traffic.
void BiosKeyboardTakeScanCode(uint8_t code);
void BiosKeyboardReset();
bool BiosKeyboardHasKey();
uint16_t BiosKeyboardTakeKey();
// The key words waiting, oldest first, left where they are; returns how many (at most 15).
unsigned BiosKeyboardBuffered(uint16_t words[15]);
