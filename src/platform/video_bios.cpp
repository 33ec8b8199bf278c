/*
 * Switches the emulated display between modes 13h and 03h by replaying a register table through
 * the same port functions a program would use, then loading the DAC and filling video memory. The
 * mode set ends by homing the cursor, which writes CRTC registers and so must follow the table.
 * VideoBios keeps the mode, the cursor and a count of mode sets. BiosSetVideoMode wraps this with
 * the time charge.
 */
#include "platform/video_bios.h"

#include <cstring>

#include "data/embedded.h"
#include "platform/attribute_controller.h"
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/default_palettes.h"
#include "platform/general_registers.h"
#include "platform/graphics_controller.h"
#include "platform/pc.h"
#include "platform/renderer.h"
#include "platform/sequencer.h"
#include "platform/video_memory.h"
#include "platform/virtual_time.h"

VideoBiosState VideoBios;

namespace {

struct ModeRegisters {
  uint8_t mode;
  uint8_t misc;
  uint8_t sequencer[5];
  uint8_t crtc[0x19];
  uint8_t graphics[9];
  uint8_t attribute[0x15];
};

// The standard VGA register values of the two modes.
constexpr ModeRegisters kModes[] = {
    {0x13, 0x63, {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
      0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00}},
    {0x03, 0x67, {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00}},
};

void LoadRegisters(const ModeRegisters& m) {
  SequencerWriteIndex(0);
  // Bit 1 clear holds the sequencer stopped while clock and registers 1 to 4 change; the table's
  // 0x03 restarts it afterwards.
  SequencerWriteData(0x01);
  MiscOutputWrite(m.misc);
  for (uint8_t i = 1; i < 5; ++i) {
    SequencerWriteIndex(i);
    SequencerWriteData(m.sequencer[i]);
  }
  SequencerWriteIndex(0);
  SequencerWriteData(m.sequencer[0]);
  CrtcWriteIndex(0x11);
  // Bit 7 of register 0x11 write-protects CRTC registers 0 to 7, so it is cleared before the loop
  // reaches them. The table's own 0x8E sets it again.
  CrtcWriteData(Crtc.regs[0x11] & 0x7F);
  for (uint8_t i = 0; i < 0x19; ++i) {
    CrtcWriteIndex(i);
    CrtcWriteData(m.crtc[i]);
  }
  for (uint8_t i = 0; i < 9; ++i) {
    GraphicsControllerWriteIndex(i);
    GraphicsControllerWriteData(m.graphics[i]);
  }
  // Index and data share one port and alternate; without this reset the first index could be taken
  // as data.
  AttributeResetFlipFlop();
  for (uint8_t i = 0; i < 0x15; ++i) {
    AttributeWrite(i);
    AttributeWrite(m.attribute[i]);
  }
  AttributeWrite(0x20);  // palette loaded: the display shows again
}

void LoadPalette(uint8_t mode) {
  uint8_t colours[768] = {};
  if (mode == 0x13) {
    FillDefault256Palette(colours);
  } else {
    FillDefault64Palette(colours);
  }
  DacLoad(0, 256, colours);
}

void ClearMemory(uint8_t mode) {
  // The text fill and font copy below write the planes directly, relying on the catch-up inside
  // this call.
  VideoMemoryClear();
  if (mode != 0x03) return;
  for (uint32_t& word : VideoMemory) word = 0x0720;  // spaces in plane 0, light grey on black in plane 1
  for (unsigned code = 0; code < 256; ++code) {
    // Glyphs have 16 rows but sit 32 bytes apart in plane 2: code 65 is read from 1040 and stored
    // at 2080.
    for (unsigned row = 0; row < 16; ++row) VideoPlaneByte(2, code * 32 + row) = Font8x16Data[code * 16 + row];
  }
}

}  // namespace

void VideoBiosSetMode(uint8_t mode) {
  for (const ModeRegisters& m : kModes) {
    if (m.mode != mode) continue;
    RendererCatchUp();
    LoadRegisters(m);
    LoadPalette(mode);
    ClearMemory(mode);
    VideoBios.mode = mode;
    // Setting the current mode again counts too.
    ++VideoBios.modeSets;
    VideoBiosSetCursor(0, 0);
    return;
  }
}

void VideoBiosSetCursor(uint8_t row, uint8_t column) {
  VideoBios.cursorRow = row;
  VideoBios.cursorColumn = column;
  // Counts character cells, not bytes: row 24, column 79 gives 1999 (0x07CF), sent as 0x07 and
  // 0xCF.
  const uint16_t location = static_cast<uint16_t>(row * 80 + column);
  CrtcWriteIndex(0x0E);
  CrtcWriteData(static_cast<uint8_t>(location >> 8));
  CrtcWriteIndex(0x0F);
  CrtcWriteData(static_cast<uint8_t>(location));
}

void BiosSetVideoMode(uint8_t mode) {
  PlatformEnter();
  VideoBiosSetMode(mode);
  Charge(Profile->modeSetNs);
}
