/*
 * Holds the vector table; the reset empties it first, then installs the one handler.
 */
#include "platform/interrupt_vectors.h"

#include <algorithm>

#include "platform/bios_keyboard.h"

InterruptHandler InterruptVectors[256];

void InterruptVectorsReset() {
  std::fill(std::begin(InterruptVectors), std::end(InterruptVectors), nullptr);
  InterruptVectors[9] = BiosKeyboardInterrupt;
}
