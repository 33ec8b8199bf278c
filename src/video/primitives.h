// Drawing into the unchained page model: pixels, page clears, rectangles, 8x8 text,
// sprites, block restores between pages, and byte copies and fills in ordinary memory.
// No bounds are checked; callers keep y within 0-500 and their blocks within the page.
#pragma once

#include <cstdint>
#include <string_view>

// Planes from a span's first pixel to the end of its byte, by x mod 4.
extern const uint8_t LeftEdgeMask[4];
// Planes of a span's last byte, by x mod 4 of the pixel just after the span.
extern const uint8_t RightEdgeMask[4];

void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
// 16,000 bytes of 0 from DrawPageOffset, all planes, as 8,000 words.
void ClearPage();
// The same clear as 4,000 doublewords, the form of the scenes' block routines.
void ClearPageDwords();
// count words of 0 from DrawPageOffset + start, all planes.
void ClearWords(uint16_t start, uint16_t count);
// Pixels x1 <= x < x2, y1 <= y < y2.
void FillRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour);
// Glyph row r of every character in colour + r * colourStep; wraps 8 rows lower past x = 320.
void DrawText(uint16_t x, uint16_t y, std::string_view text, uint8_t colour, uint8_t colourStep);
// Rows 0 to height - 2 of a width x height sprite; pixel 0 is transparent.
void DrawSprite(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const uint8_t* pixels);
// In write mode 1: width div 4 + 3 bytes per row, height + 1 rows, from the page at sourcePageOffset.
void RestoreBlock(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t sourcePageOffset);
// Forward copy in 4-byte moves, then 2 and 1 bytes.
void CopyBytes(const void* source, void* destination, uint16_t count);
// Fill in 4-byte stores, then 2 and 1 bytes.
void FillBytes(void* destination, uint16_t count, uint8_t value);
