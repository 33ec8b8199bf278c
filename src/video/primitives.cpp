/*
 * Draws into VGA memory where one address holds four neighbouring pixels, one per plane: x / 4
 * picks the byte and x mod 4 the plane, which the Map Mask selects before a write. DrawPageOffset
 * is added to the destination, so setting it chooses the page that is drawn on. Pixels, text,
 * sprites, clears and fills need write mode 0 and RestoreBlock needs write mode 1; none of them
 * sets the mode, so the caller must. Addresses are cut to 16 bits and wrap at 64 KB.
 */
#include "video/primitives.h"

#include <cstring>

#include "data/embedded.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

const uint8_t LeftEdgeMask[4] = {0x0F, 0x0E, 0x0C, 0x08};
const uint8_t RightEdgeMask[4] = {0x0F, 0x01, 0x03, 0x07};

namespace {

constexpr uint16_t kPageBytes = 16000;
constexpr uint16_t kRowBytes = 80;

void SetMapMask(uint8_t mask) { WriteIndexed(kSequencerIndex, 0x02, mask); }

// One row of a FillRect span: the left byte, the whole bytes between, the right byte.
void FillSpan(uint16_t o, uint16_t n, uint8_t left, uint8_t right, uint8_t colour) {
  // n is the distance in bytes from the left edge byte to the right one. At n = 0 this single
  // write does the whole row, because the caller has already merged both masks into left.
  SetMapMask(left);
  VideoWrite(o, colour);
  if (n >= 2) {
    SetMapMask(0x0F);
    const uint16_t middle = static_cast<uint16_t>(n - 1);
    uint16_t p = static_cast<uint16_t>(o + 1);
    for (uint16_t i = 0; i < middle / 2; ++i, p = static_cast<uint16_t>(p + 2)) {
      // 257 is 0x0101, so both bytes of the word get the colour: 0x2A becomes 0x2A2A. An odd
      // middle count leaves one byte for the write after the loop.
      VideoWriteWord(p, static_cast<uint16_t>(colour * 257));
    }
    if (middle & 1) VideoWrite(p, colour);
  }
  if (n >= 1) {
    SetMapMask(right);
    VideoWrite(static_cast<uint16_t>(o + n), colour);
  }
}

void DrawGlyph(uint16_t x, uint16_t y, uint8_t code, uint8_t colour, uint8_t colourStep) {
  // The font holds codes 0-127 only; callers never pass more.
  const unsigned char* glyph = Font8x8Data + (code & 0x7F) * 8;
  uint8_t c = colour;
  for (uint16_t r = 0; r < 8; ++r) {
    for (uint16_t b = 0; b < 8; ++b) {
      // Bit 7 of a font row is its leftmost pixel. Clear bits draw nothing, so the background
      // shows through.
      if (glyph[r] & (0x80 >> b)) PutPixel(static_cast<uint16_t>(x + b), static_cast<uint16_t>(y + r), c);
    }
    c = static_cast<uint8_t>(c + colourStep);
  }
}

}  // namespace

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  const uint16_t offset = static_cast<uint16_t>(RowOffsetTable[y] + x / 4 + DrawPageOffset);
  // For x = 6 the byte is 1 and the mask is 1 << 2, so the other three pixels of that byte keep
  // their colour.
  SetMapMask(static_cast<uint8_t>(1 << (x % 4)));
  VideoWrite(offset, colour);
}

void ClearPage() {
  // 0xFF enables all four planes; the Map Mask ignores its upper bits.
  SetMapMask(0xFF);
  for (uint16_t i = 0; i < kPageBytes / 2; ++i) VideoWriteWord(static_cast<uint16_t>(DrawPageOffset + 2 * i), 0);
}

void ClearPageDwords() {
  SetMapMask(0xFF);
  for (uint16_t i = 0; i < kPageBytes / 4; ++i) VideoWriteDword(static_cast<uint16_t>(DrawPageOffset + 4 * i), 0);
}

void ClearWords(uint16_t start, uint16_t count) {
  SetMapMask(0xFF);
  const uint16_t from = static_cast<uint16_t>(DrawPageOffset + start);
  for (uint16_t i = 0; i < count; ++i) VideoWriteWord(static_cast<uint16_t>(from + 2 * i), 0);
}

void FillRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour) {
  // The row offset is multiplied here, not looked up in RowOffsetTable.
  uint16_t o = static_cast<uint16_t>(kRowBytes * y1 + x1 / 4 + DrawPageOffset);
  uint8_t left = LeftEdgeMask[x1 % 4];
  const uint8_t right = RightEdgeMask[x2 % 4];
  // An empty or reversed width draws nothing; an empty or reversed height is caught by the signed
  // row count below.
  if (static_cast<int16_t>(x2) <= static_cast<int16_t>(x1)) return;
  // Takes the last pixel, x2 - 1, against the start of the first byte: x1 = 5, x2 = 14 gives (13 -
  // 4) / 4 = 2, so left mask 0x0E, one whole byte and right mask 0x03.
  const uint16_t n = static_cast<uint16_t>((x2 - 1) - (x1 & ~3)) / 4;
  // Both edges lie in one byte, so only planes in both masks may be written: x1 = 1, x2 = 3 gives
  // 0x0E & 0x07 = 0x06.
  if (n == 0) left &= right;
  const int16_t rows = static_cast<int16_t>(y2 - y1);
  for (int16_t row = 0; row < rows; ++row, o = static_cast<uint16_t>(o + kRowBytes)) FillSpan(o, n, left, right, colour);
}

void DrawText(uint16_t x, uint16_t y, std::string_view text, uint8_t colour, uint8_t colourStep) {
  uint16_t cx = x;
  uint16_t base = y;
  for (const char ch : text) {
    const uint8_t code = static_cast<uint8_t>(ch);
    // Codes below 32 are drawn as the space glyph and still take up a cell.
    DrawGlyph(cx, base, code < 32 ? 32 : code, colour, colourStep);
    cx = static_cast<uint16_t>(cx + 8);
    if (cx >= 320) {
      // Subtracting 320 keeps the 8-pixel spacing instead of going back to the starting x: a glyph
      // at 316 is followed by one at 4, a text row lower.
      cx = static_cast<uint16_t>(cx - 320);
      base = static_cast<uint16_t>(base + 8);
    }
  }
}

void DrawSprite(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const uint8_t* pixels) {
  uint16_t o = static_cast<uint16_t>(RowOffsetTable[y] + x / 4 + DrawPageOffset);
  const uint8_t bit0 = static_cast<uint8_t>(1 << (x % 4));
  for (uint16_t row = 1; row < height; ++row, o = static_cast<uint16_t>(o + kRowBytes)) {
    uint16_t p = o;
    uint8_t bit = bit0;
    for (uint16_t i = 0; i < width; ++i) {
      // The pointer moves on for transparent pixels too, which keeps the sprite data in step with
      // the screen position.
      const uint8_t v = *pixels++;
      if (v != 0) {
        SetMapMask(bit);
        VideoWrite(p, v);
      }
      bit = static_cast<uint8_t>(bit << 1);
      // Past plane 3 the next pixel is plane 0 of the following byte.
      if (bit == 16) {
        bit = 1;
        p = static_cast<uint16_t>(p + 1);
      }
    }
  }
}

void RestoreBlock(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t sourcePageOffset) {
  const uint16_t o = static_cast<uint16_t>(RowOffsetTable[y] + x / 4);
  uint16_t from = static_cast<uint16_t>(o + sourcePageOffset);
  uint16_t to = static_cast<uint16_t>(o + DrawPageOffset);
  // The extra bytes cover a block that starts inside a byte: 16 pixels from x = 3 touch 5 bytes,
  // and 7 are copied.
  const uint16_t bytes = static_cast<uint16_t>(width / 4 + 3);
  for (uint32_t row = 0; row <= height; ++row) {
    // In write mode 1 the read loads the latches and the write stores them: four pixels a byte.
    VideoCopy(from, to, 1, bytes);
    from = static_cast<uint16_t>(from + kRowBytes);
    to = static_cast<uint16_t>(to + kRowBytes);
  }
}

void CopyBytes(const void* source, void* destination, uint16_t count) {
  const auto* from = static_cast<const unsigned char*>(source);
  auto* to = static_cast<unsigned char*>(destination);
  // Each move reads its bytes before it writes them, as a doubleword string move does.
  for (uint16_t i = 0; i < count / 4; ++i, from += 4, to += 4) {
    uint32_t d;
    std::memcpy(&d, from, 4);
    std::memcpy(to, &d, 4);
  }
  // The doubleword loop leaves count mod 4 bytes, which bits 1 and 0 of count describe: 7 bytes go
  // as 4 + 2 + 1.
  if (count & 2) {
    uint16_t w;
    std::memcpy(&w, from, 2);
    std::memcpy(to, &w, 2);
    from += 2;
    to += 2;
  }
  if (count & 1) *to = *from;
}

void FillBytes(void* destination, uint16_t count, uint8_t value) {
  auto* to = static_cast<unsigned char*>(destination);
  // Repeats the value in all four bytes, so the 2-byte store below can take its bytes from the
  // same variable.
  const uint32_t d = value * 0x01010101u;
  for (uint16_t i = 0; i < count / 4; ++i, to += 4) std::memcpy(to, &d, 4);
  if (count & 2) {
    std::memcpy(to, &d, 2);
    to += 2;
  }
  if (count & 1) *to = value;
}
