// Read-only views of the emulated PC for a host's inspector: video memory, the DAC, the VGA
// registers, the BIOS key buffer and what the program did to the VGA in the last frame. None
// charges virtual time or changes what the machine does; the program never learns of them.
#pragma once

#include <cstdint>

#include "platform/vga_activity.h"

struct VgaRegistersView {
  int width = 0;   // the mode's picture size, as the frame log's mode names it
  int height = 0;
  bool text = false;
  bool chained = false;      // chain-4: CPU address a is plane a & 3 at a & ~3
  bool doubleScan = false;
  uint16_t startAddress = 0;  // the register now (a frame is scanned from the value latched at its retrace)
  uint8_t offset = 0;         // CRTC 0x13: half the row pitch
  unsigned rowPitch = 0;      // memory address counts from one character row to the next
  unsigned addressShift = 0;  // 0 byte, 1 word, 2 doubleword addressing
  unsigned lineCompare = 0;
  uint8_t maxScanLine = 0;    // CRTC 0x09 as written
  unsigned linesPerRow = 1;   // scan lines per row of the picture, double scan included
  uint8_t mapMask = 0;
  uint8_t readMap = 0;
  uint8_t writeMode = 0;
  uint8_t border = 0;         // the overscan colour's DAC index
  uint8_t memoryMode = 0;     // sequencer 4
  uint8_t miscOutput = 0;
  unsigned vTotal = 0;        // frame lines
  unsigned vDisplay = 0;      // of them displayed
  unsigned vRetraceStart = 0;
  uint64_t dotClockHz = 0;
  uint64_t lineDots = 0;
};
VgaRegistersView InspectVgaRegisters();

// Where a frame scanned from start shows video memory with the registers as they are: per
// plane offset, 0 where it does not, 1 above the line compare split and 2 below it.
enum : uint8_t { kNotScanned = 0, kScannedAbove = 1, kScannedBelow = 2 };
void InspectScannedOffsets(uint16_t start, uint8_t marks[65536]);

// The four planes, offset by offset: plane p's byte in bits 8p-8p+7 of each word.
const uint32_t* InspectVideoMemory();
// 256 entries of three 6-bit components.
const uint8_t* InspectDac();
// The keys waiting in the BIOS buffer, oldest first, as key words; returns how many (at most 15).
unsigned InspectKeyBuffer(uint16_t words[15]);

// Starts recording what the program does to the VGA, frame by frame, afresh; or stops.
void InspectActivity(bool on);
// The period that ended at the last start of vertical retrace; null while not recording.
const VgaActivityFrame* InspectLastActivity();
