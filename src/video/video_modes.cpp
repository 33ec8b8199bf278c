/*
 * Switches the VGA from BIOS mode 13h to planar 256-colour modes with 80-byte rows, and keeps the
 * page and row offsets used for drawing. Each mode setter runs UnchainMode13h before its CRTC
 * table, because that step unlocks the timing registers. The 200- and 240-line setters also refill
 * RowOffsetTable, replacing the 320-byte rows from VideoStartup, and clear video memory. Drawing
 * and display are separate: SetDrawPage changes a variable, ShowPage the CRTC.
 */
#include "video/video_modes.h"

#include "video/vga_ports.h"

uint16_t DrawPageOffset = 0;
uint16_t RowOffsetTable[501];

namespace {

struct CrtcWrite {
  uint8_t index;
  uint8_t value200;
  uint8_t value240;
};

// Registers 0x06 and 0x07 come before 0x11, whose values have bit 7 set and so lock registers 0 to
// 7 again.
constexpr CrtcWrite kUnchainedCrtc[] = {
    {0x06, 0xBF, 0x0D}, {0x07, 0x1F, 0x3E}, {0x09, 0x41, 0x41}, {0x10, 0x9C, 0xEA}, {0x11, 0xAE, 0xAC},
    {0x12, 0x8F, 0xDF}, {0x14, 0x00, 0x00}, {0x15, 0x96, 0xE7}, {0x16, 0xB9, 0x06}, {0x17, 0xE3, 0xE3},
};

constexpr uint8_t kTallCrtc[][2] = {
    {0x00, 0x5F}, {0x01, 0x4F}, {0x02, 0x50}, {0x03, 0x82}, {0x04, 0x54}, {0x05, 0x80},
    {0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0x8C}, {0x12, 0xDF}, {0x15, 0xE7},
    {0x16, 0x06}, {0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3},
};

// Mode 13h, then chain-4 and odd/even off, the 25 MHz clock and the CRTC unprotected.
void UnchainMode13h() {
  BiosSetVideoMode(0x13);
  WriteIndexed(kSequencerIndex, 0x04, 0x06);
  // Holds the sequencer in synchronous reset while the clock changes; the 0x03 below releases it.
  WriteIndexed(kSequencerIndex, 0x00, 0x01);
  PortOut(kMiscOutputWrite, 0xE3);
  WriteIndexed(kSequencerIndex, 0x00, 0x03);
  WriteIndexed(kCrtcIndex, 0x11, ReadIndexed(kCrtcIndex, 0x11) & 0x7F);
}

void SetUnchained(bool rows240) {
  FillRowOffsets(80);
  UnchainMode13h();
  for (const CrtcWrite& w : kUnchainedCrtc) WriteIndexed(kCrtcIndex, w.index, rows240 ? w.value240 : w.value200);
  WriteIndexed(kSequencerIndex, 0x02, 0x0F);
  // The counter is 32 bits wide because a 16-bit one would wrap to 0 and never reach 65536.
  for (uint32_t offset = 0; offset < 65536; offset += 2) VideoWriteWord(static_cast<uint16_t>(offset), 0);
}

}  // namespace

void FillRowOffsets(uint16_t rowBytes) {
  // Products keep their low 16 bits: with 320-byte rows, row 205 is 65600 and is stored as 64.
  for (uint16_t y = 0; y <= 500; ++y) RowOffsetTable[y] = static_cast<uint16_t>(y * rowBytes);
}

void VideoStartup() {
  FillRowOffsets(320);
  DrawPageOffset = 0;
}

void SetMode320x200() { SetUnchained(false); }

void SetMode320x240() { SetUnchained(true); }

void SetMode320x480() {
  UnchainMode13h();
  for (const auto& w : kTallCrtc) WriteIndexed(kCrtcIndex, w[0], w[1]);
}

void SetDrawPage(uint16_t offset) { DrawPageOffset = offset; }

void SetStartAddress(uint16_t offset) {
  WriteIndexed(kCrtcIndex, 0x0D, static_cast<uint8_t>(offset));
  WriteIndexed(kCrtcIndex, 0x0C, static_cast<uint8_t>(offset >> 8));
}

// The VGA latches the start address at vertical retrace, so writing both halves during active
// display keeps it from pairing one new byte with one old.
void ShowPage(uint16_t offset) {
  WaitStatus(kStatusDisplayInactive, false);
  SetStartAddress(offset);
  WaitStatus(kStatusVerticalRetrace, true);
}

void WaitRetrace() {
  WaitStatus(kStatusVerticalRetrace, true);
  WaitStatus(kStatusVerticalRetrace, false);
}

// Write mode 1 stores the latches filled by the last video-memory read, so copying one byte moves
// four pixels once the map mask opens the four planes.
void SetWriteMode1() {
  WriteIndexed(kGraphicsIndex, 0x05, (ReadIndexed(kGraphicsIndex, 0x05) & 0xFC) | 0x01);
  WriteIndexed(kGraphicsIndex, 0x04, 0x03);
  WriteIndexed(kSequencerIndex, 0x02, 0x0F);
}

void SetWriteMode0() { WriteIndexed(kGraphicsIndex, 0x05, ReadIndexed(kGraphicsIndex, 0x05) & 0xFC); }

void SetSplitLine(int16_t line) {
  WriteIndexed(kCrtcIndex, 0x18, static_cast<uint8_t>(line));
  const uint8_t overflow = ReadIndexed(kCrtcIndex, 0x07);
  WriteIndexed(kCrtcIndex, 0x07, line >= 256 ? overflow | 0x10 : overflow & ~0x10);
  const uint8_t maxScan = ReadIndexed(kCrtcIndex, 0x09);
  WriteIndexed(kCrtcIndex, 0x09, line >= 512 ? maxScan | 0x40 : maxScan & ~0x40);
}
