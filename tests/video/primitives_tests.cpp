// The drawing primitives on the emulated VGA: masks, clears, rectangles, text, sprites,
// block restores, and the byte moves in ordinary memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "data/embedded.h"
#include "machine_test_support.h"
#include "platform/pc.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

// Parameters and results of the programs below, which run without arguments.
uint16_t Page = 0;
uint16_t Rect[4] = {};
uint8_t MapMaskAfter = 0;
// A view, not a copy: the characters have to stay alive until the program has run, so the tests
// give it literals or a static string.
std::string_view Text;
uint16_t TextX = 0;
uint16_t TextY = 0;
uint8_t TextColour = 0;
uint8_t TextStep = 0;

// Sequencer register 2 is the Map Mask, whose low four bits choose the planes that CPU writes
// reach. Programs read it as their last step, to catch what the primitive left there.
uint8_t ReadMapMask() { return ReadIndexed(kSequencerIndex, 0x02); }

TEST(Primitives, EdgeMasksCoverTheirPartOfTheByte) {
  for (unsigned i = 0; i < 4; ++i) {
    // The index is a coordinate mod 4. For i = 2 the left mask is 0x0C and the right one 0x03; a
    // right edge at i = 0 falls on a byte boundary, so the last byte is filled whole.
    EXPECT_EQ(LeftEdgeMask[i], (0x0F << i) & 0x0F) << i;  // planes i..3
    EXPECT_EQ(RightEdgeMask[i], i == 0 ? 0x0F : (1 << i) - 1) << i;  // planes 0..i-1, or the whole byte
  }
}

TEST(Primitives, PutPixelWritesOneByteInPlaneXMod4) {
  struct Case {
    uint16_t page, x, y;
    uint8_t colour;
    uint8_t plane;
    uint16_t offset;
  };
  // The byte is page + 80 * y + x / 4 modulo 65,536, in plane x mod 4: for 48000, 7, 250 that is
  // 48000 + 20000 + 1 = 68001, which wraps to 2465, in plane 3.
  const Case cases[] = {
      {0, 0, 0, 9, 0, 0},           {0, 319, 199, 200, 3, 15999},  {16000, 5, 1, 1, 1, 16081},
      {32000, 318, 2, 77, 2, 32239}, {65530, 40, 0, 3, 0, 4},       {48000, 7, 250, 255, 3, 2465},  // offsets wrap
  };
  for (const Case& c : cases) {
    static Case current;
    current = c;
    RunRecorded([] {
      SetMode320x200();
      DrawPageOffset = current.page;
      PutPixel(current.x, current.y, current.colour);
      MapMaskAfter = ReadMapMask();
    });
    EXPECT_EQ(VideoPlaneByte(c.plane, c.offset), c.colour) << c.x << "," << c.y;
    EXPECT_EQ(CountPlaneBytesNot(0), 1u) << c.x << "," << c.y;
    EXPECT_EQ(MapMaskAfter, 1 << c.plane) << "the Map Mask stays as PutPixel set it";
  }
}

TEST(Primitives, PutPixelShowsOnTheDisplayedPage) {
  const RecordingHost host = RunRecorded(
      [] {
        SetMode320x200();
        // The colour wraps in a byte: it is 0 at x 255, the same as the background, and 1 again at
        // x 256. The check below wraps in the same way.
        for (uint16_t x = 0; x < 320; ++x) PutPixel(x, static_cast<uint16_t>(x % 200), static_cast<uint8_t>(x + 1));
        ShowPage(0);
        WaitRetrace();
      },
      true);
  const RecordedFrame& f = host.frames.back();
  ASSERT_EQ(f.mode, "320x200");
  for (unsigned x = 0; x < 320; ++x) {
    for (unsigned y = 0; y < 200; ++y) {
      const uint8_t expected = y == x % 200 ? static_cast<uint8_t>(x + 1) : 0;
      ASSERT_EQ(f.image[y * 320 + x], expected) << x << "," << y;
    }
  }
}

TEST(Primitives, BothPageClearsZeroSixteenThousandBytesFromTheDrawPageWrapping) {
  void (*const programs[])() = {
      [] { SetMode320x200(); FillPlanes(0xAA); DrawPageOffset = 60000; ClearPage(); MapMaskAfter = ReadMapMask(); },
      [] { SetMode320x200(); FillPlanes(0xAA); DrawPageOffset = 60000; ClearPageDwords(); MapMaskAfter = ReadMapMask(); },
  };
  for (auto program : programs) {
    RunRecorded(program);
    for (unsigned p = 0; p < 4; ++p) {
      for (unsigned o = 0; o < 65536; ++o) {
        // From 60000, 5536 bytes are left before the end of the 64 KB, so the other 10,464 of the
        // 16,000 are cleared from offset 0.
        const bool cleared = o >= 60000 || o < 16000 - 5536;
        ASSERT_EQ(VideoPlaneByte(p, o), cleared ? 0 : 0xAA) << "plane " << p << " offset " << o;
      }
    }
    EXPECT_EQ(MapMaskAfter, 0xFF);
  }
}

TEST(Primitives, ClearWordsOf2400ClearsTheFirst60Rows) {
  RunRecorded([] {
    SetMode320x200();
    FillPlanes(0x11);
    DrawPageOffset = 16000;
    // 2400 words are 4800 bytes in each plane, or 60 rows of 80, so clearing ends before 16000 +
    // 4800 = 20800.
    ClearWords(0, 2400);
  });
  for (unsigned p = 0; p < 4; ++p) {
    for (unsigned o = 0; o < 65536; ++o) ASSERT_EQ(VideoPlaneByte(p, o), o >= 16000 && o < 20800 ? 0 : 0x11) << p << " " << o;
  }
}

TEST(Primitives, ClearWordsStartsAtItsOffsetWithinThePage) {
  RunRecorded([] {
    SetMode320x200();
    FillPlanes(0x11);
    DrawPageOffset = 65000;
    ClearWords(500, 3);  // bytes 65500-65505
  });
  for (unsigned o = 65490; o < 65520; ++o) EXPECT_EQ(VideoPlaneByte(2, o), o >= 65500 && o < 65506 ? 0 : 0x11) << o;
}

void RunFillRect() {
  SetMode320x200();
  FillPlanes(0x33);
  DrawPageOffset = Page;
  FillRect(Rect[0], Rect[1], Rect[2], Rect[3], 0xC4);
  MapMaskAfter = ReadMapMask();
}

TEST(Primitives, FillRectSetsExactlyTheHalfOpenRectangle) {
  struct Case {
    uint16_t x1, y1, x2, y2;
    uint8_t lastMask;  // the Map Mask FillRect leaves: the right edge's (or the combined one)
  };
  // lastMask is RightEdgeMask[x2 mod 4], combined by AND with LeftEdgeMask[x1 mod 4] when the
  // rectangle stays within one byte column. For x 3 to 4 that is 0x08 & 0x0F = 0x08; for x 2 to
  // 318 it is the right mask alone, 0x03.
  const Case cases[] = {
      {5, 0, 6, 1, 0x02},       // one byte: left 0x0E and right 0x03, plane 1 only
      {0, 0, 320, 1, 0x0F},     // a whole row: 0x0F, 78 middle bytes, RightEdgeMask[0]
      {3, 10, 4, 12, 0x08},     // the last pixel of a byte
      {0, 7, 4, 9, 0x0F},       // exactly one whole byte
      {1, 2, 7, 5, 0x07},       // two bytes, no middle
      {2, 3, 11, 4, 0x07},      // one middle byte
      {6, 20, 19, 23, 0x07},    // two middle bytes: one word
      {4, 30, 21, 31, 0x01},    // three middle bytes: a word and a byte
      {2, 3, 318, 9, 0x03},     // long spans over several rows
      {316, 198, 320, 200, 0x0F},
  };
  for (const Case& c : cases) {
    Page = 16000;
    Rect[0] = c.x1, Rect[1] = c.y1, Rect[2] = c.x2, Rect[3] = c.y2;
    RunRecorded(RunFillRect);
    unsigned changed = 0;
    for (unsigned y = 0; y < 200; ++y) {
      for (unsigned x = 0; x < 320; ++x) {
        const bool inside = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
        ASSERT_EQ(PagePixel(16000, x, y), inside ? 0xC4 : 0x33) << c.x1 << "-" << c.x2 << " at " << x << "," << y;
        changed += inside;
      }
    }
    // A pixel is one byte of one plane, so the number of changed bytes in all of video memory has
    // to equal the rectangle's area.
    EXPECT_EQ(CountPlaneBytesNot(0x33), changed) << "nothing outside the page changes";
    EXPECT_EQ(MapMaskAfter, c.lastMask) << c.x1 << "-" << c.x2;
  }
}

TEST(Primitives, FillRectDrawsNothingWhenEitherExtentIsEmptyBySignedComparison) {
  // 0x8000 is -32768 when signed, below either start; compared unsigned it would be 32,768 and the
  // rectangle would not be empty.
  const std::array<uint16_t, 4> cases[] = {
      {10, 0, 10, 5}, {10, 0, 9, 5}, {0, 5, 10, 5}, {0, 6, 10, 5},
      {10, 0, 0x8000, 5},  // x2 is negative as a signed number
      {0, 0, 10, 0x8000},  // so is y2
  };
  for (const auto& c : cases) {
    std::copy(c.begin(), c.end(), Rect);
    Page = 0;
    RunRecorded(RunFillRect);
    EXPECT_EQ(CountPlaneBytesNot(0x33), 0u) << c[0] << "-" << c[2] << " x " << c[1] << "-" << c[3];
  }
}

TEST(Primitives, FillRectRowsFollowTheDrawPageAcrossTheWrap) {
  Page = 65500;
  Rect[0] = 0, Rect[1] = 0, Rect[2] = 320, Rect[3] = 2;
  RunRecorded(RunFillRect);
  for (unsigned p = 0; p < 4; ++p) {
    for (unsigned o = 0; o < 65536; ++o) {
      // Two rows take 160 bytes. Only 36 of them fit below 65536, so the first row itself is split
      // and the second ends before offset 124.
      const bool inside = o >= 65500 || o < 160 - 36;
      ASSERT_EQ(VideoPlaneByte(p, o), inside ? 0xC4 : 0x33) << p << " " << o;
    }
  }
}

void RunDrawText() {
  SetMode320x200();
  // The background 7 has to stay out of the glyph colours a test chooses, since CountPixelsNot7
  // would miss a glyph row drawn in 7.
  FillPlanes(7);
  DrawText(TextX, TextY, Text, TextColour, TextStep);
}

// Checks the 8x8 cell at (x, y) against the font's glyph for code, rows coloured from colour by step.
void ExpectGlyph(unsigned x, unsigned y, uint8_t code, uint8_t colour, uint8_t step) {
  for (unsigned r = 0; r < 8; ++r) {
    const uint8_t bits = Font8x8Data[code * 8 + r];
    for (unsigned b = 0; b < 8; ++b) {
      const uint8_t expected = (bits & (0x80 >> b)) ? static_cast<uint8_t>(colour + r * step) : 7;
      ASSERT_EQ(PagePixel(0, x + b, y + r), expected) << "code " << int(code) << " row " << r << " bit " << b;
    }
  }
}

unsigned CountPixelsNot7() { return CountPlaneBytesNot(7); }

// The number of pixels a glyph lights. Compared with CountPixelsNot7, it shows that nothing was
// drawn besides the expected glyphs.
unsigned SetBits(uint8_t code) {
  unsigned n = 0;
  for (unsigned r = 0; r < 8; ++r) n += __builtin_popcount(Font8x8Data[code * 8 + r]);
  return n;
}

TEST(Primitives, DrawTextColoursEachGlyphRowAndKeepsTheBackground) {
  Text = "A#";
  TextX = 17, TextY = 20, TextColour = 100, TextStep = 3;
  RunRecorded(RunDrawText);
  ExpectGlyph(17, 20, 'A', 100, 3);
  ExpectGlyph(25, 20, '#', 100, 3);  // the colour starts again for each character
  EXPECT_EQ(CountPixelsNot7(), SetBits('A') + SetBits('#'));
}

TEST(Primitives, DrawTextColourStepWrapsAtAByte) {
  Text = "W";
  TextX = 0, TextY = 0, TextColour = 250, TextStep = 3;
  RunRecorded(RunDrawText);
  ExpectGlyph(0, 0, 'W', 250, 3);  // rows 250, 253, 0, 3, ...
}

TEST(Primitives, DrawTextControlCodesDrawNothingButAdvance) {
  // The two control codes advance 8 pixels each, which puts Z at x 40 + 16 = 56.
  Text = "\x01\x1F" "Z";
  TextX = 40, TextY = 50, TextColour = 9, TextStep = 1;
  RunRecorded(RunDrawText);
  ExpectGlyph(56, 50, 'Z', 9, 1);
  EXPECT_EQ(CountPixelsNot7(), SetBits('Z'));
}

TEST(Primitives, DrawTextWrapsEightRowsLowerAtTheColumnPast320) {
  struct Case {
    uint16_t x;
    unsigned secondX;
  };
  // The next cell starts at x + 8; from 320 on it loses 320 and drops 8 rows. So 312 gives 0, 316
  // gives 4, and 0 stays on its row at 8.
  const Case cases[] = {{312, 0}, {316, 4}, {0, 8}};
  for (const Case& c : cases) {
    Text = "HM";
    TextX = c.x, TextY = 30, TextColour = 60, TextStep = 0;
    RunRecorded(RunDrawText);
    // At x 316 the first glyph's right half runs on into the next row's first byte, as
    // PutPixel's offsets do; PagePixel addresses past x 319 the same way.
    ExpectGlyph(c.x, 30, 'H', 60, 0);
    ExpectGlyph(c.secondX, c.x >= 312 ? 38 : 30, 'M', 60, 0);
    // The sum holds at x 316 too, because the part of H that runs on takes x 0 to 3 and M starts
    // at 4, so no pixel is drawn twice.
    EXPECT_EQ(CountPixelsNot7(), SetBits('H') + SetBits('M'));
  }
}

TEST(Primitives, DrawTextFortyCharactersFillALine) {
  static const std::string line = std::string(40, 'x') + "y";
  Text = line;
  TextX = 0, TextY = 11, TextColour = 240, TextStep = 1;
  RunRecorded(RunDrawText);
  for (unsigned i = 0; i < 40; ++i) ExpectGlyph(8 * i, 11, 'x', 240, 1);
  ExpectGlyph(0, 19, 'y', 240, 1);
}

constexpr uint16_t kSpriteSize = 5;
uint8_t SpritePixels[kSpriteSize * kSpriteSize];

// Zero on every third diagonal, to test transparency; elsewhere 11 to 34, a different value for
// each position, so that a misplaced pixel shows. None equals the background 7.
uint8_t SpriteValue(unsigned r, unsigned c) { return (r + c) % 3 == 0 ? 0 : static_cast<uint8_t>(10 + r * kSpriteSize + c); }

TEST(Primitives, DrawSpriteDrawsHeightMinusOneRowsWithZeroTransparent) {
  for (unsigned r = 0; r < kSpriteSize; ++r) {
    for (unsigned c = 0; c < kSpriteSize; ++c) SpritePixels[r * kSpriteSize + c] = SpriteValue(r, c);
  }
  for (const uint16_t x : {uint16_t{7}, uint16_t{12}, uint16_t{315}}) {
    TextX = x;
    RunRecorded([] {
      SetMode320x200();
      FillPlanes(7);
      DrawPageOffset = 32000;
      DrawSprite(TextX, 3, kSpriteSize, kSpriteSize, SpritePixels);
    });
    unsigned drawn = 0;
    for (unsigned r = 0; r < kSpriteSize; ++r) {
      for (unsigned c = 0; c < kSpriteSize; ++c) {
        const uint8_t v = SpriteValue(r, c);
        // The sprite's last row has non-zero pixels as well, and they must not appear.
        const bool shown = r < kSpriteSize - 1 && v != 0;
        // Bytes run on across the row end, as the offsets do.
        const uint16_t offset = static_cast<uint16_t>(32000 + 80 * (3 + r) + (x + c) / 4);
        EXPECT_EQ(VideoPlaneByte((x + c) % 4, offset), shown ? v : 7) << "x " << x << " row " << r << " col " << c;
        drawn += shown;
      }
    }
    EXPECT_EQ(CountPlaneBytesNot(7), drawn) << x;
  }
}

TEST(Primitives, RestoreBlockCopiesWidthDiv4Plus3BytesForHeightPlus1Rows) {
  RunRecorded([] {
    SetMode320x200();
    for (unsigned p = 0; p < 4; ++p) {
      for (unsigned o = 0; o < 65536; ++o) VideoPlaneByte(p, o) = static_cast<uint8_t>(o * 7 + p * 61 + 1);
    }
    // Page 0 is overwritten after the pattern is laid down, so the pattern remains at the source
    // from 32000 and copied bytes stand out from 0x55.
    for (unsigned p = 0; p < 4; ++p) FillPlane(p, 0x55, 16000);
    DrawPageOffset = 0;
    // In write mode 1 a CPU write stores the four latches filled by the last read, so one byte
    // move copies all four planes. The mode has to be set before the copy and undone after it,
    // because in that mode the CPU's own data is ignored.
    SetWriteMode1();
    // The first byte is 13 / 4 = 3 and each row takes 6 / 4 + 3 = 4 bytes; height 4 gives five
    // rows. The source is the same place in the page at 32000, so offset 403 comes from 32403.
    RestoreBlock(13, 5, 6, 4, 32000);  // bytes 403-406 of rows 5-9
    SetWriteMode0();
  });
  for (unsigned p = 0; p < 4; ++p) {
    for (unsigned o = 0; o < 16000; ++o) {
      const unsigned row = o / 80;
      const unsigned column = o % 80;
      const bool copied = row >= 5 && row <= 9 && column >= 3 && column < 7;
      const uint8_t source = static_cast<uint8_t>((o + 32000) * 7 + p * 61 + 1);
      ASSERT_EQ(VideoPlaneByte(p, o), copied ? source : 0x55) << "plane " << p << " offset " << o;
    }
  }
}

TEST(Primitives, CopyBytesMovesFourBytesThenTwoThenOne) {
  // Counts 0 to 11 join zero, one and two doublewords with each remainder from 0 to 3.
  for (uint16_t count = 0; count <= 11; ++count) {
    std::array<uint8_t, 16> from{};
    std::array<uint8_t, 16> to{};
    for (unsigned i = 0; i < 16; ++i) from[i] = static_cast<uint8_t>(i + 1);
    to.fill(0xEE);
    CopyBytes(from.data(), to.data(), count);
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(to[i], i < count ? i + 1 : 0xEE) << count << " " << i;
  }
}

TEST(Primitives, CopyBytesOverlappingForwardReadsEachMoveBeforeItWrites) {
  std::array<uint8_t, 12> b{};
  for (unsigned i = 0; i < 12; ++i) b[i] = static_cast<uint8_t>(i);
  CopyBytes(b.data(), b.data() + 1, 9);  // two doubleword moves, then one byte
  // Move 1 reads 0-3 and writes them to 1-4; move 2 reads 4-7 (byte 4 now 3); the byte reads 8 (now 7).
  const std::array<uint8_t, 12> expected = {0, 0, 1, 2, 3, 3, 5, 6, 7, 7, 10, 11};
  // The doubled 3 and 7 come from the four-byte moves. Copying byte by byte would spread 0 over
  // bytes 1 to 9, and an overlap-safe copy would leave 0 to 8 there.
  EXPECT_EQ(b, expected);
}

TEST(Primitives, FillBytesStoresTheValueCountTimes) {
  for (uint16_t count = 0; count <= 11; ++count) {
    std::array<uint8_t, 16> to{};
    to.fill(0xEE);
    // Starting at byte 1 leaves a guard on each side, so a store before the start shows as well as
    // one past the end.
    FillBytes(to.data() + 1, count, 0x5A);
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(to[i], i >= 1 && i <= count ? 0x5A : 0xEE) << count << " " << i;
  }
}

TEST(Primitives, FillBytesCoversALargeTable) {
  static std::array<uint8_t, 2562> table;
  table.fill(1);
  // The table is 2560 bytes and one guard at each end; both guards must keep their 1.
  FillBytes(table.data() + 1, 2560, 0);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[2561], 1);
  EXPECT_EQ(std::count(table.begin(), table.end(), 0), 2560);
}

}  // namespace
