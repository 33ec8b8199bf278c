/*
 * Hooks interrupt 9 so that the Esc press goes on to the previous handler while other scan codes,
 * key releases included, are dropped. The exit procedure unlinks itself and puts the old vector
 * back.
 */
#include "shell/keyboard_filter.h"

#include <cstdint>

#include "platform/pc.h"

namespace {

constexpr uint8_t kEscMake = 1;
constexpr uint8_t kKeyboardVector = 9;

InterruptHandler PreviousHandler = nullptr;
ExitProcedure PreviousExit = nullptr;

void KeyboardFilter() {
  const uint8_t scanCode = PortIn(0x60);
  if (scanCode == kEscMake) {
    PreviousHandler();  // it reads the port again, acknowledges, sends the EOI and stores Esc
    return;
  }
  const uint8_t control = PortIn(0x61);
  // Pulsing bit 7 of port 0x61 acknowledges the key. The end-of-interrupt command to port 0x20
  // must follow, or the interrupt controller would hold back further keyboard interrupts.
  PortOut(0x61, control | 0x80);
  PortOut(0x61, control);
  PortOut(0x20, 0x20);
}

void KeyboardFilterExit() {
  ExitProc = PreviousExit;
  DosSetVector(kKeyboardVector, PreviousHandler);
}

}  // namespace

void InstallKeyboardFilter() {
  PreviousExit = ExitProc;
  ExitProc = KeyboardFilterExit;
  PreviousHandler = DosGetVector(kKeyboardVector);
  DosSetVector(kKeyboardVector, KeyboardFilter);
}
