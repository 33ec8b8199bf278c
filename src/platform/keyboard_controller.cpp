/*
 * Models a keyboard that sends timed scan code bytes through a one-byte output buffer. Key events
 * queue their bytes in time order, and KeyboardDeliverDue moves the first due one into the buffer
 * and raises IRQ 1. A full buffer or an IRQ 1 that cannot be raised holds the queue back. Whoever
 * queues bytes must then call RecomputeNextEvent, or the event loop may not learn of an earlier
 * byte.
 */
#include "platform/keyboard_controller.h"

#include <algorithm>
#include <vector>

#include "platform/interrupt_controller.h"
#include "platform/virtual_time.h"

namespace {

// Typematic defaults after a keyboard reset: 500 ms delay, then (8 + 3) * 2 * 4.17 ms
// between repeats, 10.9 per second.
constexpr uint64_t kTypematicDelayNs = 500000000;
constexpr uint64_t kTypematicPeriodNs = 91740000;

struct PendingByte {
  uint64_t timeNs;
  uint64_t order;  // bytes due at the same time keep the order they were sent in
  uint8_t code;
};

struct KeyboardState {
  std::vector<PendingByte> pending;  // sorted by time, then order
  uint64_t sent = 0;
  uint8_t data = 0;
  bool outputFull = false;
  uint8_t control = 0;
  KeyboardDelivered delivered;
  bool prefixDelivered = false;  // the last byte delivered was 0xE0
};
KeyboardState keyboard;

void Send(uint64_t timeNs, uint8_t code) {
  const PendingByte b{timeNs, keyboard.sent++, code};
  const auto at = std::upper_bound(keyboard.pending.begin(), keyboard.pending.end(), b,
                                   [](const PendingByte& x, const PendingByte& y) {
                                     return x.timeNs != y.timeNs ? x.timeNs < y.timeNs : x.order < y.order;
                                   });
  keyboard.pending.insert(at, b);
}

// Releasing extended key 0x48 sends 0xE0, then 0xC8, both due at the same time; the send order
// keeps the prefix first.
void SendKey(uint64_t timeNs, ScanCode key, bool release) {
  if (key.extended) Send(timeNs, 0xE0);
  Send(timeNs, static_cast<uint8_t>(key.code | (release ? 0x80 : 0x00)));
}

void NoteDelivered(uint8_t code) {
  ++keyboard.delivered.bytes;
  if (code == 0xE0) {
    keyboard.prefixDelivered = true;
    return;
  }
  // The make pair 0xE0 0x48 sets index 0xC8, and its break pair 0xE0 0xC8 clears the same one.
  keyboard.delivered.down[(code & 0x7F) | (keyboard.prefixDelivered ? 0x80 : 0x00)] = (code & 0x80) == 0;
  keyboard.prefixDelivered = false;
}

}  // namespace

void KeyboardPressKey(uint64_t downNs, uint64_t upNs, ScanCode key) {
  SendKey(downNs, key, false);
  // A key held for 600 ms repeats at 500 and 591.74 ms. A repeat falling exactly on upNs is left
  // out, so the break code comes last.
  for (uint64_t t = downNs + kTypematicDelayNs; t < upNs; t += kTypematicPeriodNs) SendKey(t, key, false);
  SendKey(upNs, key, true);
  RecomputeNextEvent();
}

void KeyboardKeyEvent(uint64_t atNs, ScanCode key, bool release) {
  SendKey(atNs, key, release);
  RecomputeNextEvent();
}

void KeyboardReset() { keyboard = KeyboardState{}; }

uint8_t KeyboardReadData() {
  // Only the full flag goes: reading again returns the same byte until another is delivered.
  keyboard.outputFull = false;
  return keyboard.data;
}

uint8_t KeyboardReadStatus() { return keyboard.outputFull ? 0x01 : 0x00; }

uint8_t KeyboardReadControl() { return keyboard.control; }

void KeyboardWriteControl(uint8_t value) {
  // A rising bit 7 clears the keyboard's data latch so that it can send the next byte.
  if ((value & 0x80) && !(keyboard.control & 0x80)) keyboard.outputFull = false;
  keyboard.control = value;
}

uint64_t KeyboardNextByteNs() {
  // A held-back byte reports no time at all, so it does not count as an event until it can be
  // delivered.
  if (keyboard.pending.empty() || keyboard.outputFull || !InterruptCanRaise(1)) return UINT64_MAX;
  return keyboard.pending.front().timeNs;
}

bool KeyboardDeliverDue(uint64_t nowNs) {
  // This also covers an empty queue, whose time is UINT64_MAX, so front() below has a byte to
  // return.
  if (KeyboardNextByteNs() > nowNs) return false;
  keyboard.data = keyboard.pending.front().code;
  keyboard.pending.erase(keyboard.pending.begin());
  NoteDelivered(keyboard.data);
  keyboard.outputFull = true;
  // Raised after the data and the full flag are set, since the handler the caller dispatches next
  // reads them.
  InterruptRaise(1);
  return true;
}

KeyboardDelivered KeyboardDeliveredState() { return keyboard.delivered; }
