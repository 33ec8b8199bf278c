#include "platform/general_registers.h"

#include "platform/attribute_controller.h"
#include "platform/display_timing.h"
#include "platform/renderer.h"
#include "platform/virtual_time.h"

GeneralRegistersState GeneralRegisters;

void MiscOutputWrite(uint8_t value) {
  RendererCatchUp();
  GeneralRegisters.miscOutput = value;
  TimingRegistersChanged();
}

uint8_t MiscOutputRead() { return GeneralRegisters.miscOutput; }

uint64_t MiscDotClockHz() {
  // The two standard VGA crystals; the external-clock selections fall back to the first.
  return ((GeneralRegisters.miscOutput >> 2) & 0x03) == 1 ? 28322000 : 25175000;
}
