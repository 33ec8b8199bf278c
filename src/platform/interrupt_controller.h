// The 8259 interrupt controller, as far as IRQ 1 needs it.
//   0x20 write 0x20: non-specific end of interrupt (clears the highest in-service IRQ).
//   0x21 read/write: interrupt mask, bit n masks IRQ n.
// An IRQ is taken between platform calls, through interrupt vector 8 + n, unless it is
// masked, already in service, or the processor is inside an interrupt handler.
#pragma once

#include <cstdint>

void InterruptReset();
void InterruptWriteCommand(uint8_t value);
void InterruptWriteMask(uint8_t value);
uint8_t InterruptReadMask();

bool InterruptCanRaise(unsigned irq);
// Marks irq in service; the handler runs at the next InterruptDispatch.
void InterruptRaise(unsigned irq);
// Runs the handler of a raised IRQ, if any; called by the event loop.
void InterruptDispatch();
