// The I/O port map: which unit answers each port the show uses. Unlisted ports read 0xFF
// and ignore writes, as an empty ISA bus does.
#include "platform/attribute_controller.h"
#include "platform/crtc.h"
#include "platform/display_timing.h"
#include "platform/dac.h"
#include "platform/general_registers.h"
#include "platform/graphics_controller.h"
#include "platform/interrupt_controller.h"
#include "platform/keyboard_controller.h"
#include "platform/pc.h"
#include "platform/sequencer.h"
#include "platform/vga_activity.h"
#include "platform/virtual_time.h"

namespace {

uint8_t Read(uint16_t port) {
  switch (port) {
    case 0x20: return 0x00;
    case 0x21: return InterruptReadMask();
    case 0x60: return KeyboardReadData();
    case 0x61: return KeyboardReadControl();
    case 0x64: return KeyboardReadStatus();
    case 0x3C0: return AttributeReadIndex();
    case 0x3C1: return AttributeReadData();
    case 0x3C4: return Sequencer.index;
    case 0x3C5: return SequencerReadData();
    case 0x3C7: return DacReadState();
    case 0x3C8: return Dac.writeIndex;
    case 0x3C9: return DacReadData();
    case 0x3CC: return MiscOutputRead();
    case 0x3CE: return GraphicsController.index;
    case 0x3CF: return GraphicsControllerReadData();
    case 0x3D4: return Crtc.index;
    case 0x3D5: return CrtcReadData();
    case 0x3DA: return InputStatusRead();
    default: return 0xFF;
  }
}

void Write(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x20: InterruptWriteCommand(value); break;
    case 0x21: InterruptWriteMask(value); break;
    case 0x61: KeyboardWriteControl(value); break;
    case 0x3C0: AttributeWrite(value); break;
    case 0x3C2: MiscOutputWrite(value); break;
    case 0x3C4: SequencerWriteIndex(value); break;
    case 0x3C5: SequencerWriteData(value); break;
    case 0x3C7: DacSetReadIndex(value); break;
    case 0x3C8: DacSetWriteIndex(value); break;
    case 0x3C9: DacWriteData(value); break;
    case 0x3CE: GraphicsControllerWriteIndex(value); break;
    case 0x3CF: GraphicsControllerWriteData(value); break;
    case 0x3D4: CrtcWriteIndex(value); break;
    case 0x3D5: CrtcWriteData(value); break;
    default: break;
  }
}

// An `in`: events due first, then the read at *readNs, then its cost.
inline uint8_t TimedRead(uint16_t port, uint64_t* readNs) {
  PlatformEnter();
  *readNs = VirtualNowNs;
  const uint8_t value = port == 0x3DA ? InputStatusRead() : Read(port);  // the busy-wait's port first
  Charge(Profile->portInNs);
  return value;
}

// The reads of a busy-wait before holdsUntilNs (and before anything else happens) all see
// what the last one saw: they only pass time.
void SkipUnchangedReads(uint64_t holdsUntilNs) {
  const uint64_t limit = holdsUntilNs < NextEventNs ? holdsUntilNs : NextEventNs;
  const uint64_t cost = Profile->portInNs;
  if (limit <= VirtualNowNs || StopRequested || cost == 0) return;
  VirtualNowNs += (limit - VirtualNowNs + cost - 1) / cost * cost;
}

}  // namespace

uint8_t PortIn(uint16_t port) {
  uint64_t readNs;
  return TimedRead(port, &readNs);
}

uint8_t PortInUntil(uint16_t port, uint8_t mask, uint8_t expected) {
  for (;;) {
    uint64_t readNs;
    const uint8_t value = TimedRead(port, &readNs);
    if ((value & mask) == expected) return value;
    if (port != 0x3DA) continue;
    if (ShortcutsAllowed) SkipUnchangedReads(TimingStatusHoldsUntil(readNs, mask));
    VgaActivityWait(readNs, VirtualNowNs);
  }
}

namespace {

// Sequencer writes that change nothing on screen, and nothing else: the Map Mask before
// nearly every planar pixel, and its index. Each returns whether it took the write.
inline bool SequencerFastOut(uint16_t port, uint8_t value) {
  if (port == 0x3C5 && Sequencer.index == 2) {
    SequencerWriteMapMask(value);
    return true;
  }
  if (port == 0x3C4) {
    SequencerWriteIndex(value);
    return true;
  }
  return false;
}

[[gnu::noinline]] void PortOutDue(uint16_t port, uint8_t value) {
  PlatformEnter();
  if (!SequencerFastOut(port, value)) Write(port, value);
  Charge(Profile->portOutNs);
}

[[gnu::noinline]] void PortOutWordDue(uint16_t port, uint16_t value) {
  PlatformEnter();
  Write(port, static_cast<uint8_t>(value));
  Write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  Charge(2 * Profile->portOutNs);
}

}  // namespace

// With nothing due, the sequencer's hot writes call nothing and need no stack.
void PortOut(uint16_t port, uint8_t value) {
  if (!NothingDue() || !SequencerFastOut(port, value)) return PortOutDue(port, value);
  Charge(Profile->portOutNs);
}

void PortOutWord(uint16_t port, uint16_t value) {
  if (!NothingDue() || port != 0x3C4 || (value & 0xFF) != 0x02) return PortOutWordDue(port, value);
  SequencerWriteMapMask(static_cast<uint8_t>(value >> 8));
  Charge(2 * Profile->portOutNs);
}
