// One text line of the end scroller, scrolled into view row by row. In the 320x480 mode the
// whole 64 KiB of each plane is a ring: DrawPageOffset and the start address grow by 80 per
// row and wrap at 65,536, and row y of the view lies at DrawPageOffset + 80y.
#pragma once

#include <cstdint>

constexpr int kScrollEntries = 143;
// A length byte, then 8 character bytes, 0 after the text.
constexpr int kScrollEntryBytes = 9;
constexpr int kScrollEntryChars = 8;
constexpr int kGlyphSize = 36;
constexpr uint16_t kScrollRowBytes = 80;
// The view's bottom row, 479, once DrawPageOffset is shown: just below the row on screen.
constexpr uint16_t kEntryRowOffset = 479 * kScrollRowBytes;

// Displayed frames of the scroll so far, for the frame-loop markers; the scene sets it to 0.
extern uint32_t EndFrameCount;

// 36 frames: each shows DrawPageOffset, moves it one row on and draws the next glyph row of
// the entry into the row that comes into view next.
void ScrollTextLine(const uint8_t* entry, const uint8_t* font);
// Row `row` of the glyph for code 'A'-'X' at (x, y), all 36 bytes including background 0.
void DrawGlyphRow(const uint8_t* font, uint16_t x, uint16_t y, uint8_t code, uint16_t row);
// Zeroes the 80 bytes of the view's row 479 in all four planes.
void ClearEntryRow();
