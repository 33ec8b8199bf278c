/*
 * Stores data writes in the selected register, drawing finished lines first, then notifies the
 * timing or memory access code.
 */
#include "platform/sequencer.h"

#include "platform/display_timing.h"
#include "platform/renderer.h"
#include "platform/video_memory.h"

SequencerState Sequencer;


void SequencerWriteData(uint8_t value) {
  if (Sequencer.index > 4) return;
  if (Sequencer.index == 2) {
    SequencerWriteMapMask(value);
    return;
  }
  RendererCatchUp();
  Sequencer.regs[Sequencer.index] = value;
  if (Sequencer.index == 1) TimingRegistersChanged();
  // Decodes regs[4] afresh, so the store must come first.
  if (Sequencer.index == 4) VideoAccessChanged();
}

uint8_t SequencerReadData() { return Sequencer.index <= 4 ? Sequencer.regs[Sequencer.index] : 0xFF; }
