/*
 * Each scrolled line shares DrawPageOffset and EndFrameCount with the next, so successive calls
 * continue one scroll, drawing each pixel row below the visible area before it is shown.
 */
#include "scenes/endscroll/endscroll_lines.h"

#include "platform/pc.h"
#include "video/primitives.h"
#include "video/video_modes.h"

uint32_t EndFrameCount = 0;

namespace {

constexpr uint16_t kEntryRow = 479;
constexpr uint16_t kGlyphBytes = kGlyphSize * kGlyphSize;

}  // namespace

void ClearEntryRow() { ClearWords(kEntryRowOffset, kScrollRowBytes / 2); }

void DrawGlyphRow(const uint8_t* font, uint16_t x, uint16_t y, uint8_t code, uint16_t row) {
  // Above 65500, x + i would wrap past 65535 to the left edge.
  if (x > 65535 - (kGlyphSize - 1)) return;
  const uint8_t* bytes = font + (code - 'A') * kGlyphBytes + row * kGlyphSize;
  for (uint16_t i = 0; i < kGlyphSize; ++i) PutPixel(static_cast<uint16_t>(x + i), y, bytes[i]);
}

void ScrollTextLine(const uint8_t* entry, const uint8_t* font) {
  const int n = entry[0] > kScrollEntryChars ? kScrollEntryChars : entry[0];
  // Centres the text: 8 characters give 160 - 144 = 16, 3 give 106.
  const uint16_t x0 = static_cast<uint16_t>(160 - kGlyphSize * n / 2);
  for (uint16_t r = 0; r < kGlyphSize; ++r) {
    TraceSceneFrame(++EndFrameCount);
    ShowPage(DrawPageOffset);
    // Advancing after ShowPage keeps the new row 479 one row below the view until the next frame.
    DrawPageOffset = static_cast<uint16_t>(DrawPageOffset + kScrollRowBytes);
    ClearEntryRow();
    for (int j = 0; j < n; ++j) {
      const uint8_t c = entry[1 + j];
      const uint16_t x = static_cast<uint16_t>(x0 + kGlyphSize * j);
      // A space has no glyph: ' ' - 'A' is -33, which would index before the font.
      if (c != ' ') {
        DrawGlyphRow(font, x, kEntryRow, c, r);
      } else {
        for (uint16_t i = 0; i < kGlyphSize; ++i) PutPixel(static_cast<uint16_t>(x + i), kEntryRow, 0);
      }
    }
  }
}
