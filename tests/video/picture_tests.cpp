// The picture decoder on the emulated VGA, and the bounds-checked reading around it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "machine_test_support.h"
#include "platform/video_memory.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/picture_check.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 128-byte header that the stream and tail are appended to. Two-byte fields are
// little-endian: 319 is 0x013F, so byte 8 holds 0x3F and byte 9 holds 1. Bytes not set here stay
// 0.
Bytes Header() {
  Bytes h(128, 0);
  h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;
  h[8] = 319 & 0xFF, h[9] = 319 >> 8, h[10] = 199;  // window (0, 0)-(319, 199)
  h[65] = 1;                                        // one plane
  h[66] = 320 & 0xFF, h[67] = 320 >> 8;             // bytes per line
  return h;
}

// Palette byte k is k mod 256, so entry components shift down to (k mod 256) div 4.
void AppendTail(Bytes& file, uint8_t marker = 12) {
  // The tail is 769 bytes, marker first, so in a finished file the marker sits at size - 769 and
  // the first palette byte at size - 768; the tests index it from the end that way.
  file.push_back(marker);
  for (unsigned k = 0; k < 768; ++k) file.push_back(static_cast<uint8_t>(k));
}

// Runs of 63 and then single pixels of value, until produced reaches target.
void AppendFiller(Bytes& stream, unsigned& produced, unsigned target, uint8_t value) {
  // Runs take no notice of row ends: from pixel 0 the sixth covers pixels 315 to 377. value must
  // be below 0xC0, because the single pixels are stored bare and a higher byte would be read as a
  // run count.
  for (; produced + 63 <= target; produced += 63) stream.insert(stream.end(), {0xFF, value});
  for (; produced < target; ++produced) stream.push_back(value);
}

// A picture that starts with stream (making headPixels pixels) and is filled with value 1.
Bytes PictureWith(const Bytes& stream, unsigned headPixels, unsigned endPixel = kPicturePixels) {
  Bytes file = Header();
  file.insert(file.end(), stream.begin(), stream.end());
  // headPixels is not worked out from stream, so the caller has to count it. The tail is left to
  // the caller too, which lets a test add a last run before it.
  unsigned produced = headPixels;
  Bytes filler;
  AppendFiller(filler, produced, endPixel, 1);
  file.insert(file.end(), filler.begin(), filler.end());
  return file;
}

// The row-by-row encoding of the program's pictures: runs of 1-63 within a row.
Bytes EncodeRows(const Bytes& pixels) {
  Bytes file = Header();
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320;) {
      const uint8_t v = pixels[y * 320 + x];
      unsigned run = 1;
      while (x + run < 320 && run < 63 && pixels[y * 320 + x + run] == v) ++run;
      // The count sits in the low six bits, hence the limit of 63. A single pixel of 0xC0 or more
      // needs a count of 1 in front, so 200 is stored as 0xC1 0xC8, while a single 63 is just
      // 0x3F.
      if (run > 1 || v >= 0xC0) file.push_back(static_cast<uint8_t>(0xC0 | run));
      file.push_back(v);
      x += run;
    }
  }
  AppendTail(file);
  return file;
}

Bytes TestPixels() {
  Bytes pixels(kPicturePixels);
  uint32_t seed = 1;
  for (unsigned i = 0; i < pixels.size(); ++i) {
    // The start is fixed and the 32-bit product wraps, so each call returns the same picture. Bits
    // 16-17 pick about one pixel in four to take its value from bits 24-31; the others change
    // value every 97 pixels.
    seed = seed * 1103515245 + 12345;
    // Long runs, and single pixels of every value including 0xC0-0xFF.
    pixels[i] = (seed >> 16) % 4 == 0 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(i / 97);
  }
  return pixels;
}

// The program's parameters and results.
const Bytes* Picture = nullptr;
uint8_t ColourOffset = 0;
uint16_t Page = 0;
Palette Colours;
Palette DacBefore;
Palette DacAfter;
bool Decoded = false;

void RunDecode() {
  SetMode320x200();
  DrawPageOffset = Page;
  // 0xEE is above 63, the most a component shifted down by two can be, so an entry the decoder
  // leaves unwritten cannot pass for a decoded one.
  Colours.fill(0xEE);
  // Read after the mode set, so that a palette change made there is not put down to the decoder.
  GetPalette(DacBefore);
  DecodePicture(Picture->data(), Colours, ColourOffset);
  GetPalette(DacAfter);
}

void Decode(const Bytes& file, uint8_t offset, uint16_t page) {
  Picture = &file;
  ColourOffset = offset;
  Page = page;
  RunRecorded(RunDecode);
}

TEST(Picture, RunsSinglesAndZeroCountsWithTheColourOffset) {
  // 0xC5 0x07: five of colour 7; 0x3F: one 63; 0xC1 0xC8: one 200; 0xC0 0x33: nothing; 0x05: one 5.
  Bytes file = PictureWith({0xC5, 0x07, 0x3F, 0xC1, 0xC8, 0xC0, 0x33, 0x05}, 8);
  AppendTail(file);
  struct Case {
    uint8_t offset;
    uint8_t expected[9];
  };
  // The ninth pixel is the filler's 1. It lands at x 8 only if the pair 0xC0 0x33 takes two bytes
  // of the stream and makes no pixels.
  const Case cases[] = {
      {0, {7, 7, 7, 7, 7, 63, 200, 5, 1}},
      {128, {135, 135, 135, 135, 135, 191, 72, 133, 129}},  // 200 + 128 wraps to 72
  };
  for (const Case& c : cases) {
    Decode(file, c.offset, 0);
    for (unsigned x = 0; x < 9; ++x) EXPECT_EQ(PagePixel(0, x, 0), c.expected[x]) << "offset " << int(c.offset) << " x " << x;
  }
}

TEST(Picture, ARunStartingAtX318ContinuesOnTheNextRow) {
  // Five runs of 63 and three singles make 318 pixels; the run of five then brings the head to
  // 323.
  Bytes file = PictureWith({0xFF, 2, 0xFF, 2, 0xFF, 2, 0xFF, 2, 0xFF, 2, 3, 3, 3, 0xC5, 9}, 323);
  AppendTail(file);
  Decode(file, 0, 16000);
  EXPECT_EQ(PagePixel(16000, 317, 0), 3);
  EXPECT_EQ(PagePixel(16000, 318, 0), 9);
  EXPECT_EQ(PagePixel(16000, 319, 0), 9);
  for (unsigned x = 0; x < 3; ++x) EXPECT_EQ(PagePixel(16000, x, 1), 9) << x;
  EXPECT_EQ(PagePixel(16000, 3, 1), 1);
}

TEST(Picture, TheLastRunIsFinishedBelowRow199) {
  Bytes file = PictureWith({}, 0, 63990);
  file.insert(file.end(), {0xD4, 0x0B});  // 20 pixels from pixel 63,990
  AppendTail(file);
  Decode(file, 0, 0);
  for (unsigned x = 310; x < 320; ++x) EXPECT_EQ(PagePixel(0, x, 199), 0x0B) << x;
  for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(PagePixel(0, x, 200), 0x0B) << x;
  EXPECT_EQ(PagePixel(0, 10, 200), 0);
  EXPECT_EQ(Colours[767], 767 % 256 >> 2) << "the palette is read after the whole last run";
}

TEST(Picture, PaletteIsShiftedDownByTwoNotByTheColourOffsetAndTheDacIsUntouched) {
  Bytes file = PictureWith({}, 0);
  AppendTail(file, 0x99);  // the marker is skipped, not compared
  file[file.size() - 768] = 255, file[file.size() - 767] = 128, file[file.size() - 766] = 3;
  Decode(file, 128, 0);
  EXPECT_EQ(Colours[0], 63);
  EXPECT_EQ(Colours[1], 32);
  EXPECT_EQ(Colours[2], 0);
  for (unsigned k = 3; k < 768; ++k) EXPECT_EQ(Colours[k], (k % 256) >> 2) << k;
  EXPECT_EQ(DacAfter, DacBefore);
}

TEST(Picture, AWholePictureLandsInItsPageAndNowhereElse) {
  const Bytes pixels = TestPixels();
  const Bytes file = EncodeRows(pixels);
  // A page at 1600 leaves memory to check below it as well as above: 64,000 pixels are 16,000
  // bytes in each plane, offsets 1600 to 17,599.
  Decode(file, 128, 1600);
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) {
      ASSERT_EQ(PagePixel(1600, x, y), static_cast<uint8_t>(pixels[y * 320 + x] + 128)) << x << "," << y;
    }
  }
  for (unsigned p = 0; p < 4; ++p) {
    for (unsigned o = 0; o < 65536; ++o) {
      if (o < 1600 || o >= 17600) {
        ASSERT_EQ(VideoPlaneByte(p, o), 0) << p << " " << o;
      }
    }
  }
}

TEST(PictureCheck, MeasuresWhatTheDecoderReads) {
  const Bytes file = EncodeRows(TestPixels());
  const PictureLayout layout = MeasurePicture(file.data(), file.size());
  EXPECT_TRUE(layout.complete);
  EXPECT_EQ(layout.streamBytes, file.size() - 128 - 769);
  EXPECT_EQ(layout.totalBytes, file.size());

  Bytes overrun = PictureWith({}, 0, 63990);
  overrun.insert(overrun.end(), {0xD4, 0x0B});
  // Taken before the tail goes on; it includes the whole last run, although ten of its pixels lie
  // past 64,000.
  const uint32_t stream = static_cast<uint32_t>(overrun.size() - 128);
  AppendTail(overrun);
  EXPECT_EQ(MeasurePicture(overrun.data(), overrun.size()).streamBytes, stream);
  EXPECT_TRUE(MeasurePicture(overrun.data(), overrun.size()).complete);
}

TEST(PictureCheck, EveryTruncationIsIncomplete) {
  const Bytes file = EncodeRows(TestPixels());
  // Every cut within the header, the stream's first and last stretch and the tail, and some between.
  for (size_t size = 0; size < file.size(); size += size < 2000 || size + 2000 > file.size() ? 1 : 97) {
    // A step of 97 can carry size at most 97 bytes into the last 2000, so the cuts in the 769-byte
    // tail are still tried one by one.
    ASSERT_FALSE(MeasurePicture(file.data(), size).complete) << size;
  }
}

TEST(PictureCheck, ZeroCountRunsThatNeverFinishAreIncomplete) {
  Bytes file = Header();
  file.resize(128 + 200000, 0xC0);  // every pair a run of count 0
  EXPECT_FALSE(MeasurePicture(file.data(), file.size()).complete);
}

// Whether the last checked decode drew anything or changed the palette.
bool DrewNothing() {
  // Depends on the run having filled Colours with 0xEE beforehand and on the planes being 0 after
  // the mode set.
  Palette untouched;
  untouched.fill(0xEE);
  return CountPlaneBytesNot(0) == 0 && Colours == untouched;
}

TEST(PictureCheck, CheckedDecodeDrawsOnlyWhatFitsItsArray) {
  const Bytes file = EncodeRows(TestPixels());
  // The C++ standard fixes this generator's sequence, so a failing i can be reproduced.
  std::mt19937 random(7);
  int decoded = 0;
  for (int i = 0; i < 40; ++i) {
    // Damaged bytes, and every other file cut short; each array exactly sized so that a
    // sanitizer build sees any read past its end.
    const size_t size = i % 2 ? random() % (file.size() + 1) : file.size();
    Bytes damaged(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    // Bytes of 0xC0-0xFF turn pixels into run counts, which changes how many pixels follow and how
    // later bytes pair up. The empty check keeps the modulus from being 0.
    for (int j = 0; j < 4 && !damaged.empty(); ++j) damaged[random() % damaged.size()] = static_cast<uint8_t>(0xC0 | random());
    Picture = &damaged;
    RunRecorded([] {
      SetMode320x200();
      Colours.fill(0xEE);
      Decoded = DecodePictureChecked(Picture->data(), Picture->size(), Colours, 0);
    });
    const PictureLayout layout = MeasurePicture(damaged.data(), damaged.size());
    ASSERT_EQ(Decoded, layout.complete) << i;
    if (Decoded) {
      ++decoded;
      // The palette's end comes from the measured layout, not from the array's: longer runs can
      // complete the picture early and leave bytes over.
      EXPECT_EQ(Colours[767], damaged[layout.totalBytes - 1] >> 2) << i;
    } else {
      EXPECT_TRUE(DrewNothing()) << i;
    }
  }
  EXPECT_GT(decoded, 0);
  EXPECT_LT(decoded, 40);
}

TEST(PictureCheck, TheProgramsFormPassesAndEachDepartureIsNamed) {
  const Bytes good = EncodeRows(TestPixels());
  EXPECT_EQ(PictureProblem(good.data(), good.size()), nullptr);

  struct Case {
    const char* what;
    Bytes file;
    const char* problem;
  };
  auto with = [&](unsigned at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  Bytes crossing = PictureWith({0xFF, 2, 0xFF, 2, 0xFF, 2, 0xFF, 2, 0xFF, 2, 3, 3, 3, 0xC5, 9}, 323);
  AppendTail(crossing);
  // The empty run opens the stream, ahead of the filler, whose runs cross row ends, so count 0 is
  // the first departure in the file.
  Bytes zeroCount = PictureWith({0xC0, 5}, 0);
  AppendTail(zeroCount);
  Bytes overrun = PictureWith({}, 0, 63990);
  overrun.insert(overrun.end(), {0xD4, 0x0B});
  AppendTail(overrun);
  Bytes shortPalette = good;
  shortPalette.pop_back();
  Bytes trailing = good;
  trailing.push_back(0);
  // Each problem is a fragment looked for in the message, not its full text. The changed low bytes
  // make the window's right edge 318 and the line length 322.
  const Case cases[] = {
      {"short header", Bytes(good.begin(), good.begin() + 100), "header"},
      {"manufacturer", with(0, 0), "manufacturer"},
      {"version", with(1, 3), "version"},
      {"encoding", with(2, 0), "encoding"},
      {"bits per pixel", with(3, 4), "bits per pixel"},
      {"window", with(8, 62), "window"},
      {"planes", with(65, 3), "plane"},
      {"bytes per line", with(66, 66), "bytes per line"},
      {"run across a row end", crossing, "row"},
      {"run of count 0", zeroCount, "count 0"},
      {"last run past pixel 64,000", overrun, "row"},
      {"cut stream", Bytes(good.begin(), good.begin() + 5000), "stream ends"},
      {"marker", with(static_cast<unsigned>(good.size() - 769), 11), "marker"},
      {"short palette", shortPalette, "palette shorter"},
      {"trailing bytes", trailing, "after the palette"},
  };
  for (const Case& c : cases) {
    const char* problem = PictureProblem(c.file.data(), c.file.size());
    // An ASSERT, because building a std::string from a null pointer below would be undefined.
    ASSERT_NE(problem, nullptr) << c.what;
    EXPECT_NE(std::string(problem).find(c.problem), std::string::npos) << c.what << ": " << problem;
  }
}

}  // namespace
