#include "host/common/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "crt_reference.h"

namespace {

constexpr uint32_t kPoison = 0xDEADBEEF;

uint32_t Colour(unsigned index) { return 0x102030u * (index + 1) & 0xFFFFFF; }

// A 4x3 picture of distinct colours: index i is pixel i, in one palette of Colour(i).
IndexedPicture Indexed() {
  IndexedPicture p;
  p.width = 4;
  p.height = 3;
  for (uint8_t i = 0; i < 12; ++i) p.pixels.push_back(i);
  for (unsigned i = 0; i < 256; ++i) p.palettes.push_back(Colour(i));
  p.rowPalettes.assign(3, 0);
  return p;
}

// The same picture's colours, row after row.
std::vector<uint32_t> Source() {
  std::vector<uint32_t> s(12);
  for (uint32_t i = 0; i < 12; ++i) s[i] = Colour(i);
  return s;
}

std::vector<uint32_t> Scaled(const IndexedPicture& picture, int width, int height, bool nearest, int pitch = 0) {
  if (pitch == 0) pitch = width;
  SharpScaler scaler;
  scaler.Configure(picture.width, picture.height, width, height, nearest);
  std::vector<uint32_t> out(static_cast<size_t>(pitch) * height, 0xDEADBEEF);
  scaler.Scale(picture.View(), nullptr, out.data(), pitch);
  return out;
}

std::vector<uint32_t> Scaled(int width, int height, bool nearest, int pitch = 0) {
  return Scaled(Indexed(), width, height, nearest, pitch);
}

TEST(SharpScaler, WholeMultiplesAreBlocksOfTheSourcePixels) {
  const std::vector<uint32_t> source = Source();
  for (const bool nearest : {true, false}) {
    const std::vector<uint32_t> out = Scaled(12, 6, nearest);  // 3x across, 2x down
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 12; ++x) EXPECT_EQ(out[y * 12 + x], source[(y / 2) * 4 + x / 3]) << x << "," << y << " " << nearest;
    }
  }
}

TEST(SharpScaler, FractionalScalesBlendOnlyNeighboursAtTheirEdges) {
  const std::vector<uint32_t> source = Source();
  const std::vector<uint32_t> out = Scaled(6, 5, false, 8);  // 1.5x across, 1.67x down, pitch wider than a row
  int exact = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const uint32_t p = out[y * 8 + x];
      bool fromSource = false;
      for (uint32_t s : source) fromSource |= p == s;
      exact += fromSource;
      // Every channel lies within the range of the source pixels around that spot.
      const int sx = x * 4 / 6;
      const int sy = y * 3 / 5;
      for (int shift : {0, 8, 16}) {
        int low = 255;
        int high = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const uint32_t s = source[std::min(sy + dy, 2) * 4 + std::min(sx + dx, 3)];
            low = std::min<int>(low, s >> shift & 0xFF);
            high = std::max<int>(high, s >> shift & 0xFF);
          }
        }
        EXPECT_GE(static_cast<int>(p >> shift & 0xFF), low) << x << "," << y;
        EXPECT_LE(static_cast<int>(p >> shift & 0xFF), high) << x << "," << y;
      }
    }
    EXPECT_EQ(out[y * 8 + 6], 0xDEADBEEFu) << "nothing past the row";
  }
  EXPECT_GE(exact, 6) << "the inside of each source pixel stays its own colour";
}

TEST(SharpScaler, OnlyWhatChangedIsScaledAgain) {
  SharpScaler scaler;
  scaler.Configure(4, 3, 8, 6, false);
  IndexedPicture picture = Indexed();
  std::vector<uint32_t> out(48, 0);
  EXPECT_EQ(scaler.Scale(picture.View(), nullptr, out.data(), 8).height, 6);
  picture.pixels[4 * 1 + 2] = 200;  // one pixel of the middle row
  std::fill(out.begin(), out.end(), kPoison);
  const std::vector<Frame::Columns> middle{{}, {2, 3}, {}};
  const PictureRect area = scaler.Scale(picture.View(), &middle, out.data(), 8);
  EXPECT_EQ(area.x, 4);
  EXPECT_EQ(area.y, 2);
  EXPECT_EQ(area.width, 2);
  EXPECT_EQ(area.height, 2);
  for (int i : {2 * 8 + 4, 2 * 8 + 5, 3 * 8 + 4, 3 * 8 + 5}) EXPECT_EQ(out[static_cast<size_t>(i)], Colour(200)) << i;
  EXPECT_EQ(std::count(out.begin(), out.end(), kPoison), 48 - 4) << "nothing else is written";
  const std::vector<Frame::Columns> none(3);
  EXPECT_EQ(scaler.Scale(picture.View(), &none, out.data(), 8).height, 0);
}

TEST(SharpScaler, EachRowIsShownInItsOwnColours) {
  // Rows 0 and 1 hold the same indices (a double-scanned line) but row 1 was scanned after a
  // DAC change; row 2 repeats row 1 in its colours.
  IndexedPicture picture;
  picture.width = 4;
  picture.height = 3;
  picture.pixels = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(Colour(i));
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(Colour(i) ^ 0xFFFFFF);
  picture.rowPalettes = {0, 1, 1};
  for (const bool nearest : {true, false}) {
    const std::vector<uint32_t> out = Scaled(picture, 8, 6, nearest);
    for (int y = 0; y < 6; ++y) {
      const uint32_t flip = y < 2 ? 0 : 0xFFFFFF;
      for (int x = 0; x < 8; ++x) EXPECT_EQ(out[y * 8 + x], Colour(1 + x / 2) ^ flip) << x << "," << y << " " << nearest;
    }
  }
}

// The scale by its definition, pixel by pixel: each destination pixel's column and row taps
// pick source pixels, looked up in their row's colours, blended a component at a time across
// and then down; the last column and row blend with themselves.
uint32_t BlendComponents(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= (((a >> shift & 0xFF) * (256 - weight) + (b >> shift & 0xFF) * weight) >> 8) << shift;
  }
  return out;
}

// With a look: each destination row's colours darkened by its share of the gaps between lines.
std::vector<uint32_t> Reference(const IndexedPicture& picture, int width, int height, bool nearest,
                                const CrtLook* look = nullptr) {
  const std::vector<SharpScaler::Tap> columns = SharpScaler::Taps(picture.width, width, nearest);
  const std::vector<SharpScaler::Tap> rows = SharpScaler::Taps(picture.height, height, nearest);
  int destinationRow = 0;
  const auto colour = [&](int x, int y) {
    const size_t row = static_cast<size_t>(y);
    const uint32_t c = picture.palettes[256 * size_t{picture.rowPalettes[row]} + picture.pixels[row * picture.width + x]];
    return look == nullptr ? c : Darkened(c, look->RowShare(destinationRow));
  };
  const auto across = [&](const SharpScaler::Tap& c, int y) {
    return BlendComponents(colour(c.index, y), colour(std::min(c.index + 1, picture.width - 1), y), c.weight);
  };
  std::vector<uint32_t> out;
  for (const SharpScaler::Tap& r : rows) {
    for (const SharpScaler::Tap& c : columns) {
      const uint32_t upper = across(c, r.index);
      out.push_back(BlendComponents(upper, across(c, std::min(r.index + 1, picture.height - 1)), r.weight));
    }
    ++destinationRow;
  }
  return out;
}

// A picture as the renderer makes them: runs of repeated rows (double-scanned lines), some
// repeated in another row palette, the rest random, in three palettes.
IndexedPicture RandomPicture(int width, int height, std::mt19937& random) {
  IndexedPicture p;
  p.width = width;
  p.height = height;
  for (unsigned i = 0; i < 3 * 256; ++i) p.palettes.push_back(random() & 0xFFFFFF);
  for (int y = 0; y < height; ++y) {
    const bool repeat = y > 0 && random() % 3 != 0;
    for (int x = 0; x < width; ++x) {
      p.pixels.push_back(repeat ? p.pixels[static_cast<size_t>(y - 1) * width + x] : static_cast<uint8_t>(random()));
    }
    p.rowPalettes.push_back(repeat && random() % 4 != 0 ? p.rowPalettes.back() : static_cast<uint16_t>(random() % 3));
  }
  return p;
}

struct Size {
  int sourceWidth, sourceHeight, width, height;
};

TEST(SharpScaler, DrawsWhatItsDefinitionSaysFullyAndAfterChanges) {
  const Size sizes[] = {
      {328, 414, 656, 497},  // a 320x200 mode at --scale 2
      {328, 414, 984, 745},  // --scale 3
      {328, 414, 1312, 994},
      {328, 414, 328, 414},
      {37, 23, 185, 115},   // a factor of 5
      {37, 23, 111, 40},    // whole across, fractional down
      {37, 23, 50, 46},     // fractional across, whole down
      {37, 23, 61, 37},     // fractional both ways
      {37, 23, 20, 11},     // smaller than the source
      {37, 23, 200, 9},     // larger across, smaller down
      {37, 23, 1, 1},
      {37, 23, 1, 60},
      {37, 23, 90, 1},
      {1, 1, 3, 2},
      {1, 7, 4, 10},
      {9, 1, 18, 3},
  };
  std::mt19937 random(17);
  for (const Size& size : sizes) {
    for (const auto& [nearest, look] : {std::pair{false, PictureLook::Sharp}, std::pair{true, PictureLook::Sharp},
                                        std::pair{false, PictureLook::Crt}, std::pair{true, PictureLook::Crt}}) {
      SCOPED_TRACE(testing::Message() << size.sourceWidth << "x" << size.sourceHeight << " to " << size.width << "x"
                                      << size.height << (nearest ? " nearest" : " sharp")
                                      << (look == PictureLook::Crt ? " crt" : ""));
      // Placed at odd offsets in a wider canvas, so rows start at every alignment.
      const int pitch = size.width + 3;
      const int left = static_cast<int>(random() % 4);
      std::vector<uint32_t> canvas(static_cast<size_t>(pitch) * size.height + 4, kPoison);
      uint32_t* at = canvas.data() + left;
      SharpScaler scaler;
      scaler.Configure(size.sourceWidth, size.sourceHeight, size.width, size.height, nearest, look);
      const CrtLook* crt = look == PictureLook::Crt ? &scaler.Look() : nullptr;
      IndexedPicture picture = RandomPicture(size.sourceWidth, size.sourceHeight, random);
      const PictureRect all = scaler.Scale(picture.View(), nullptr, at, pitch);
      EXPECT_EQ(all.x, 0);
      EXPECT_EQ(all.y, 0);
      EXPECT_EQ(all.width, size.width);
      EXPECT_EQ(all.height, size.height);
      std::vector<uint32_t> expected = Reference(picture, size.width, size.height, nearest, crt);
      int wrong = 0;
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          if (at[static_cast<ptrdiff_t>(y) * pitch + x] != expected[static_cast<size_t>(y) * size.width + x] && wrong++ < 5) {
            ADD_FAILURE() << "at " << x << "," << y;
          }
        }
      }

      // A new picture in some pixels of some rows (a whole row may take new colours too),
      // and a few rows flagged that did not change; then the canvas is poisoned to show
      // what is written again.
      const IndexedPicture next = RandomPicture(size.sourceWidth, size.sourceHeight, random);
      std::vector<Frame::Columns> changed(static_cast<size_t>(size.sourceHeight));
      for (int y = 0; y < size.sourceHeight; ++y) {
        const size_t row = static_cast<size_t>(y);
        if (random() % 3 != 0) continue;
        const auto a = static_cast<uint16_t>(random() % (size.sourceWidth + 1));
        const auto b = static_cast<uint16_t>(random() % (size.sourceWidth + 1));
        changed[row] = random() % 3 == 0 ? Frame::Columns{0, static_cast<uint16_t>(size.sourceWidth)}
                                         : Frame::Columns{std::min(a, b), std::max(a, b)};
        if (random() % 4 == 0) continue;
        for (int x = changed[row].first; x < changed[row].last; ++x) {
          picture.pixels[row * size.sourceWidth + x] = next.pixels[row * size.sourceWidth + x];
        }
        if (changed[row].last - changed[row].first == size.sourceWidth) picture.rowPalettes[row] = next.rowPalettes[row];
      }
      std::fill(canvas.begin(), canvas.end(), kPoison);
      const PictureRect some = scaler.Scale(picture.View(), &changed, at, pitch);
      expected = Reference(picture, size.width, size.height, nearest, crt);

      // A destination row is written from the first pixel that shows a changed source pixel
      // to the last, rightly, and nothing else; the area returned is what was written.
      const std::vector<SharpScaler::Tap> rows = SharpScaler::Taps(size.sourceHeight, size.height, nearest);
      const std::vector<SharpScaler::Tap> columns = SharpScaler::Taps(size.sourceWidth, size.width, nearest);
      const auto in = [&](int row, int column) {
        const Frame::Columns c = changed[static_cast<size_t>(row)];
        return column >= c.first && column < c.last;
      };
      PictureRect written{size.width, size.height, 0, 0};  // here: the first and the end columns and rows
      for (int y = 0; y < size.height; ++y) {
        const SharpScaler::Tap& r = rows[static_cast<size_t>(y)];
        const int lower = std::min(r.index + 1, size.sourceHeight - 1);
        int firstDue = size.width;
        int lastDue = -1;
        for (int x = 0; x < size.width; ++x) {
          const SharpScaler::Tap& c = columns[static_cast<size_t>(x)];
          const int right = std::min(c.index + 1, size.sourceWidth - 1);
          const auto shows = [&](int row) { return in(row, c.index) || (c.weight != 0 && in(row, right)); };
          if (shows(r.index) || (r.weight != 0 && shows(lower))) {
            firstDue = std::min(firstDue, x);
            lastDue = x;
          }
        }
        const int from = firstDue;
        const int to = lastDue + 1;
        for (int x = -left; x < pitch - left; ++x) {
          const uint32_t got = at[static_cast<ptrdiff_t>(y) * pitch + x];
          const bool due = x >= from && x < to;
          const uint32_t want = due ? expected[static_cast<size_t>(y) * size.width + x] : kPoison;
          if (got != want && wrong++ < 5) {
            ADD_FAILURE() << "at " << x << "," << y << (due ? " not written" : " written");
          }
          if (got != kPoison) {
            written.x = std::min(written.x, x);
            written.y = std::min(written.y, y);
            written.width = std::max(written.width, x + 1);
            written.height = std::max(written.height, y + 1);
          }
        }
      }
      if (written.height == 0) {
        EXPECT_EQ(some.height, 0);
      } else {
        EXPECT_EQ(some.x, written.x);
        EXPECT_EQ(some.y, written.y);
        EXPECT_EQ(some.x + some.width, written.width);
        EXPECT_EQ(some.y + some.height, written.height);
      }
    }
  }
}

}  // namespace
