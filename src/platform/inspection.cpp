/*
 * Keeps a frame-by-frame record of what reaches the VGA and gives a host views of its state. The
 * store, DAC, CRTC and wait notes add to the recorder's current frame, partly as marks on the line
 * the beam is on. At frame end that record is copied to the last one and cleared, and
 * InspectLastActivity hands out the copy. The notes use VgaActivity without a null test, so they
 * may run only while InspectActivity has recording on.
 */
#include "platform/inspection.h"

#include <algorithm>
#include <memory>

#include "platform/attribute_controller.h"
#include "platform/bios_keyboard.h"
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/display_timing.h"
#include "platform/general_registers.h"
#include "platform/graphics_controller.h"
#include "platform/scan_address.h"
#include "platform/sequencer.h"
#include "platform/video_memory.h"
#include "platform/virtual_time.h"

VgaActivityRecorder* VgaActivity = nullptr;

namespace {

std::unique_ptr<VgaActivityRecorder> recorder;

// The frame line the beam is on at ns.
unsigned BeamLineAt(uint64_t ns) {
  VgaActivityRecorder& r = *VgaActivity;
  // The line found last is kept with its time span, end excluded, so further accesses on the same
  // line skip the timing lookups.
  if (ns >= r.lineFromNs && ns < r.lineUntilNs) return r.line;
  const uint64_t line = TimingLineAt(ns);
  r.lineFromNs = TimingLineStartNs(line);
  r.lineUntilNs = TimingLineStartNs(line + 1);
  // Lines beyond the beam array share its last entry.
  r.line = std::min(TimingFrameLine(line), kBeamLines - 1);
  return r.line;
}

void Mark(uint8_t mark) { VgaActivity->current.beam[BeamLineAt(VirtualNowNs)] |= mark; }

}  // namespace

void VgaActivityNoteStore(uint32_t low, uint32_t high, uint32_t lanes) {
  VgaActivityRecorder& r = *VgaActivity;
  for (uint32_t offset = low; offset <= high; ++offset) r.current.written[offset & 0xFFFF] |= lanes;
  // These bounds let the frame end clear just the stretch between them instead of the whole array.
  r.writtenLow = std::min(r.writtenLow, low & 0xFFFF);
  r.writtenHigh = std::max(r.writtenHigh, std::min<uint32_t>(high, 0xFFFF));
  Mark(kBeamVideoWrite);
}

// Must run before the DAC takes the new colour, since it compares rgb with what Dac.colours still
// holds. Six bits count: 0x7F over a stored 0x3F is no change. The beam mark is set either way.
void VgaActivityNoteDac(unsigned entry, const uint8_t* rgb) {
  const uint8_t* now = &Dac.colours[3 * (entry & 0xFF)];
  const bool changed = (rgb[0] & 0x3F) != now[0] || (rgb[1] & 0x3F) != now[1] || (rgb[2] & 0x3F) != now[2];
  if (changed) VgaActivity->current.dacChanged[entry & 0xFF] = 1;
  Mark(kBeamDacWrite);
}

void VgaActivityNoteCrtc() { Mark(kBeamCrtcWrite); }

void VgaActivityNoteWait(uint64_t fromNs, uint64_t untilNs) {
  const uint64_t first = TimingLineAt(fromNs);
  // untilNs is outside the wait, so a wait ending just as a line starts leaves that line unmarked.
  // An empty wait marks the line of fromNs.
  const uint64_t last = untilNs > fromNs ? TimingLineAt(untilNs - 1) : first;
  const unsigned total = std::max(1u, Timing.vTotal);
  // A wait never passes a retrace start unseen, so it covers at most one frame's lines.
  for (uint64_t line = first; line <= last && line < first + total; ++line) {
    VgaActivity->current.beam[std::min(TimingFrameLine(line), kBeamLines - 1)] |= kBeamStatusWait;
  }
}

void VgaActivityNoteFrameEnd() {
  VgaActivityRecorder& r = *VgaActivity;
  r.current.lines = std::min(Timing.vTotal, kBeamLines);
  // The copy has to come before the clearing below.
  r.last = r.current;
  if (r.writtenLow <= r.writtenHigh) {
    std::fill(r.current.written.begin() + r.writtenLow, r.current.written.begin() + r.writtenHigh + 1, 0u);
  }
  // Low above high stands for no stores: the next store replaces both bounds, and a frame without
  // stores skips the fill.
  r.writtenLow = UINT32_MAX;
  r.writtenHigh = 0;
  r.current.dacChanged.fill(0);
  r.current.beam.fill(0);
}

VgaRegistersView InspectVgaRegisters() {
  VgaRegistersView v;
  const DisplayTiming& t = Timing;
  v.text = !AttributeGraphics();
  v.chained = SequencerChain4();
  v.doubleScan = (Crtc.regs[0x09] & 0x80) != 0;
  v.maxScanLine = Crtc.regs[0x09];
  const unsigned scans = v.doubleScan ? 2 : 1;
  // Register 0x41 in a graphics mode gives 1 + 1 = 2 lines, so 400 displayed lines make a height
  // of 200. Text counts only the double scan, so its height stays in scan lines, not character
  // rows.
  v.linesPerRow = v.text ? scans : scans * ((Crtc.regs[0x09] & 0x1Fu) + 1);
  // A 256-colour pixel takes two dots: with 8-dot characters, 80 of them make 80 * 4 = 320 pixels.
  const unsigned pixelsPerChar = !v.text && Attribute256Colour() ? t.charDots / 2 : t.charDots;
  v.width = static_cast<int>(t.hDisplay * pixelsPerChar);
  v.height = static_cast<int>(t.vDisplay / v.linesPerRow);
  v.startAddress = CrtcStartAddress();
  v.offset = Crtc.regs[0x13];
  v.rowPitch = Crtc.regs[0x13] * 2u;
  v.addressShift = LineAddressing().shift;
  v.lineCompare = CrtcLineCompare();
  v.mapMask = SequencerMapMask();
  v.readMap = static_cast<uint8_t>(GraphicsReadMap());
  v.writeMode = static_cast<uint8_t>(GraphicsWriteMode());
  v.border = AttributeOverscan();
  v.memoryMode = Sequencer.regs[4];
  v.miscOutput = GeneralRegisters.miscOutput;
  v.vTotal = t.vTotal;
  v.vDisplay = t.vDisplay;
  v.vRetraceStart = t.vRetraceStart;
  v.dotClockHz = t.dotClockHz;
  v.lineDots = t.lineDots;
  return v;
}

// The displayed lines counted as the CRTC counts rows: the row's address moves on by the
// pitch after the last scan line of a row (each scanned twice when double scanning), and
// restarts at 0 below the line compare.
void InspectScannedOffsets(uint16_t start, uint8_t marks[65536]) {
  std::fill(marks, marks + 65536, kNotScanned);
  const DisplayTiming& t = Timing;
  const Addressing addressing = LineAddressing();
  const bool doubleScan = (Crtc.regs[0x09] & 0x80) != 0;
  const unsigned lastRowScan = Crtc.regs[0x09] & 0x1Fu;
  const unsigned lineCompare = CrtcLineCompare();
  const uint32_t pitch = Crtc.regs[0x13] * 2u;
  uint32_t rowStart = start;
  unsigned rowScan = 0;
  bool secondScan = false;
  uint8_t part = kScannedAbove;
  for (unsigned line = 0; line < t.vDisplay; ++line) {
    // Later scans of a row repeat the same addresses, so only its first is marked. An offset shown
    // both above and below the split ends up as kScannedBelow.
    if (rowScan == 0 && !secondScan) {
      for (unsigned c = 0; c < t.hDisplay; ++c) marks[ScanAddress(addressing, rowStart + c)] = part;
    }
    // The compare line itself still belongs to the upper part; the next line starts at address 0.
    // The continue keeps the row counting below from moving that fresh start on.
    if (line == lineCompare) {
      rowStart = 0;
      rowScan = 0;
      secondScan = false;
      part = kScannedBelow;
      continue;
    }
    if (doubleScan) {
      secondScan = !secondScan;
      if (secondScan) continue;
    }
    if (rowScan >= lastRowScan) {
      rowScan = 0;
      rowStart += pitch;
    } else {
      ++rowScan;
    }
  }
}

const uint32_t* InspectVideoMemory() { return VideoMemory; }

const uint8_t* InspectDac() { return Dac.colours; }

unsigned InspectKeyBuffer(uint16_t words[15]) { return BiosKeyboardBuffered(words); }

void InspectActivity(bool on) {
  // The recorder is owned here and VgaActivity only borrows it. Either call destroys the previous
  // recorder, and with it the frame that earlier InspectLastActivity pointers refer to.
  recorder = on ? std::make_unique<VgaActivityRecorder>() : nullptr;
  VgaActivity = recorder.get();
  VideoShortWayChanged();
}

// The pointer stays the same while recording goes on, but its contents are replaced at each frame
// end.
const VgaActivityFrame* InspectLastActivity() { return VgaActivity != nullptr ? &VgaActivity->last : nullptr; }
