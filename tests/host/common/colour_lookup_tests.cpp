// Looking palette indices up: every length, alignment and palette against a plain lookup,
// by whichever way this processor takes (64 at a time where it can).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/common/indexed_picture.h"

namespace {

std::vector<uint32_t> RandomPalette(std::mt19937& random) {
  std::vector<uint32_t> colours(256);
  for (uint32_t& c : colours) c = random() & 0xFFFFFF;
  return colours;
}

std::vector<uint32_t> PlainLookUp(const uint8_t* indices, const std::vector<uint32_t>& colours, int count) {
  std::vector<uint32_t> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = colours[indices[i]];
  return out;
}

TEST(ColourLookUp, EveryLengthAndAlignmentGivesThePlainLookup) {
  std::mt19937 random(17);
  const std::vector<uint32_t> colours = RandomPalette(random);
  std::vector<uint8_t> indices(1100);
  for (uint8_t& i : indices) i = static_cast<uint8_t>(random());
  for (const int count : {0, 1, 7, 8, 9, 63, 64, 65, 127, 128, 129, 200, 328, 656, 1024}) {
    for (const int offset : {0, 1, 5, 63}) {
      // Guards either side: nothing outside the count is written.
      std::vector<uint32_t> out(static_cast<size_t>(count) + 2, 0xDEADBEEF);
      LookUpColours(indices.data() + offset, colours.data(), count, out.data() + 1);
      const std::vector<uint32_t> expected = PlainLookUp(indices.data() + offset, colours, count);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 1)) << count << " from " << offset;
      EXPECT_EQ(out.front(), 0xDEADBEEF) << count;
      EXPECT_EQ(out.back(), 0xDEADBEEF) << count;
    }
  }
}

TEST(ColourLookUp, APaletteChangedInPlaceIsLookedUpAsItIsNow) {
  std::mt19937 random(3);
  std::vector<uint32_t> colours = RandomPalette(random);
  std::vector<uint8_t> indices(328);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i);  // all 256, and more
  std::vector<uint32_t> out(indices.size());
  const int count = static_cast<int>(indices.size());
  for (int round = 0; round < 4; ++round) {
    LookUpColours(indices.data(), colours.data(), count, out.data());
    EXPECT_EQ(out, PlainLookUp(indices.data(), colours, count)) << "round " << round;
    // Same place, other colours: one entry, then all of them.
    if (round == 0) colours[200] ^= 0x010203;
    if (round >= 1) colours = RandomPalette(random);
  }
  // Two palettes in turn, as rows of one frame can have.
  const std::vector<uint32_t> other = RandomPalette(random);
  for (int row = 0; row < 4; ++row) {
    const std::vector<uint32_t>& c = row % 2 == 0 ? colours : other;
    LookUpColours(indices.data(), c.data(), count, out.data());
    EXPECT_EQ(out, PlainLookUp(indices.data(), c, count)) << "row " << row;
  }
}

}  // namespace
