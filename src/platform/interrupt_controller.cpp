/*
 * Carries an IRQ from request to handler: InterruptCanRaise tests it, InterruptRaise marks it in
 * service and pending, and InterruptDispatch later calls its vector. The in-service bit stays set
 * until an end-of-interrupt command clears it, so a handler that sends none blocks its own IRQ.
 */
#include "platform/interrupt_controller.h"

#include "platform/interrupt_vectors.h"
#include "platform/virtual_time.h"

namespace {

struct ControllerState {
  uint8_t inService = 0;
  uint8_t mask = 0;
  int raised = -1;
  bool inHandler = false;
};
ControllerState pic;

}  // namespace

void InterruptReset() { pic = ControllerState{}; }

void InterruptWriteCommand(uint8_t value) {
  if (value != 0x20 || pic.inService == 0) return;
  // For 0x06, 0x06 & 0x05 leaves 0x04: IRQ 1 ends, IRQ 2 stays in service.
  pic.inService &= static_cast<uint8_t>(pic.inService - 1);  // the lowest set bit is the highest priority
  RecomputeNextEvent();
}

void InterruptWriteMask(uint8_t value) {
  pic.mask = value;
  RecomputeNextEvent();
}

uint8_t InterruptReadMask() { return pic.mask; }

bool InterruptCanRaise(unsigned irq) {
  return !pic.inHandler && pic.raised < 0 && !(pic.mask & (1u << irq)) && !(pic.inService & (1u << irq));
}

void InterruptRaise(unsigned irq) {
  pic.inService |= static_cast<uint8_t>(1u << irq);
  pic.raised = static_cast<int>(irq);
}

void InterruptDispatch() {
  if (pic.raised < 0) return;
  const InterruptHandler handler = InterruptVectors[8 + pic.raised];
  pic.raised = -1;
  pic.inHandler = true;
  struct LeaveHandler {  // IRET, also when the program ends inside the handler
    ~LeaveHandler() {
      pic.inHandler = false;
      RecomputeNextEvent();
    }
  } leave;
  if (handler != nullptr) handler();
}
