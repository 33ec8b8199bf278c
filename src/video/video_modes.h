// The unchained 256-colour modes (chain-4 off, 80-byte rows, four pixels per byte offset),
// pages in video memory, the displayed start address, the retrace waits, the write modes
// and the split line.
#pragma once

#include <cstdint>

// Byte offset, within each plane, of the page the drawing primitives write to.
extern uint16_t DrawPageOffset;
// Byte offset of row y from the start of a page, rows 0-500.
extern uint16_t RowOffsetTable[501];

// RowOffsetTable for rows of rowBytes bytes.
void FillRowOffsets(uint16_t rowBytes);
// Start-up: RowOffsetTable for 320-byte rows, DrawPageOffset 0.
void VideoStartup();

void SetMode320x200();
void SetMode320x240();
void SetMode320x480();
void SetDrawPage(uint16_t offset);
// Waits for active display, sets the start address, waits for the retrace to begin.
void ShowPage(uint16_t offset);
void SetStartAddress(uint16_t offset);
// Returns just after the end of a vertical retrace (the current one, if one is under way).
void WaitRetrace();
void SetWriteMode0();
void SetWriteMode1();
// Line compare at the given scan line, 0-1023.
void SetSplitLine(int16_t line);
