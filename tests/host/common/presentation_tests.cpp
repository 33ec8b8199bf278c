// What each refresh of a display on its own clock shows of the show's frames, for each way
// of presenting them, at the refresh rates displays have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "host/common/linear_blend.h"
#include "host/common/presentation.h"

namespace {

// The 400-line modes' rate: 25.175 MHz over 800 dots by 449 lines.
constexpr double kShowHz = 25175000.0 / (800 * 449);
constexpr uint64_t kShowSeconds = 4;

std::vector<uint64_t> Every(double hz, uint64_t fromNs, uint64_t untilNs) {
  std::vector<uint64_t> moments;
  for (uint64_t k = 0;; ++k) {
    const auto ns = fromNs + static_cast<uint64_t>(std::llround(static_cast<double>(k) * 1e9 / hz));
    if (ns > untilNs) return moments;
    moments.push_back(ns);
  }
}

const std::vector<uint64_t> kFrames = Every(kShowHz, 3'000'000, kShowSeconds * 1'000'000'000);

// Refresh moments as displays have them; the last, jittered, as a compositor's clock may be.
std::vector<std::pair<const char*, std::vector<uint64_t>>> Displays() {
  std::vector<std::pair<const char*, std::vector<uint64_t>>> displays = {
      {"60 Hz", Every(60, 0, kShowSeconds * 1'000'000'000)},
      {"59.94 Hz", Every(60000.0 / 1001, 0, kShowSeconds * 1'000'000'000)},
      {"75 Hz", Every(75, 0, kShowSeconds * 1'000'000'000)},
      {"144 Hz", Every(144, 0, kShowSeconds * 1'000'000'000)},
  };
  // A variable-refresh display within 48 to 144 Hz takes each frame as it comes.
  displays.push_back({"variable refresh", kFrames});
  std::mt19937 random(7);
  std::uniform_int_distribution<int64_t> jitter(-1'500'000, 1'500'000);
  std::vector<uint64_t> jittered;
  for (const uint64_t ns : Every(60, 2'000'000, kShowSeconds * 1'000'000'000)) jittered.push_back(ns + jitter(random));
  displays.push_back({"60 Hz jittered", jittered});
  return displays;
}

// The frame on screen at ns, by walking the frames: each from its moment to the next's.
int OnScreen(uint64_t ns) {
  int shown = -1;
  for (size_t f = 0; f < kFrames.size() && kFrames[f] <= ns; ++f) shown = static_cast<int>(f);
  return shown;
}

TEST(Presentation, ExactAndNearestShowTheFrameOnScreenAtEachRefresh) {
  for (const auto& [name, refreshes] : Displays()) {
    for (size_t r = 1; r < refreshes.size(); ++r) {
      const int expected = OnScreen(refreshes[r]);
      for (const Presentation how : {Presentation::Exact, Presentation::Nearest}) {
        const std::vector<FrameShare> shown = PresentedFrames(how, kFrames, refreshes[r - 1], refreshes[r]);
        if (expected < 0) {
          EXPECT_TRUE(shown.empty()) << name << " refresh " << r;
          continue;
        }
        ASSERT_EQ(shown.size(), 1u) << name << " refresh " << r;
        EXPECT_EQ(shown[0].frame, static_cast<size_t>(expected)) << name << " refresh " << r;
        EXPECT_EQ(shown[0].weight, 1.0);
      }
    }
  }
}

TEST(Presentation, BlendWeighsEachFrameByItsTimeOnScreenSinceTheLastRefresh) {
  for (const auto& [name, refreshes] : Displays()) {
    for (size_t r = 1; r < refreshes.size(); ++r) {
      const uint64_t from = refreshes[r - 1];
      const uint64_t to = refreshes[r];
      const std::vector<FrameShare> shares = PresentedFrames(Presentation::Blend, kFrames, from, to);
      if (to < kFrames.front()) {
        EXPECT_TRUE(shares.empty()) << name;
        continue;
      }
      // The coverage, sampled every 10 microseconds of the part of the interval the show was on.
      std::vector<double> sampled(kFrames.size(), 0.0);
      double samples = 0;
      for (uint64_t ns = from + 5'000; ns < to; ns += 10'000) {
        if (OnScreen(ns) < 0) continue;
        sampled[static_cast<size_t>(OnScreen(ns))] += 1;
        samples += 1;
      }
      double sum = 0;
      for (const FrameShare& s : shares) {
        sum += s.weight;
        EXPECT_GT(s.weight, 0.0) << name;
        if (samples > 0) {
          EXPECT_NEAR(s.weight, sampled[s.frame] / samples, 0.01) << name << " refresh " << r;
        }
      }
      EXPECT_NEAR(sum, 1.0, 1e-9) << name << " refresh " << r;
    }
  }
}

TEST(Presentation, BlendShowsEveryFrameAtSixtyHertzWhereNearestDropsOneInSeven) {
  const std::vector<uint64_t> refreshes = Every(60, 0, kShowSeconds * 1'000'000'000);
  std::set<size_t> blended;
  std::set<size_t> nearest;
  for (size_t r = 1; r < refreshes.size(); ++r) {
    for (const FrameShare& s : PresentedFrames(Presentation::Blend, kFrames, refreshes[r - 1], refreshes[r])) blended.insert(s.frame);
    for (const FrameShare& s : PresentedFrames(Presentation::Nearest, kFrames, refreshes[r - 1], refreshes[r])) nearest.insert(s.frame);
  }
  // Up to the last refresh's frame.
  const size_t last = static_cast<size_t>(OnScreen(refreshes.back()));
  EXPECT_EQ(blended.size(), last + 1) << "blend skipped a frame";
  EXPECT_NEAR(static_cast<double>(nearest.size()) / static_cast<double>(last + 1), 60 / kShowHz, 0.01);
}

TEST(Presentation, NamesAreTheOptionsWords) {
  EXPECT_EQ(PresentationNamed("exact"), Presentation::Exact);
  EXPECT_EQ(PresentationNamed("nearest"), Presentation::Nearest);
  EXPECT_EQ(PresentationNamed("blend"), Presentation::Blend);
  EXPECT_EQ(PresentationNamed("Blend"), std::nullopt);
  EXPECT_EQ(PresentationNamed(""), std::nullopt);
}

TEST(LinearBlend, MixesInLinearLightAndKeepsEveryValueAlone) {
  std::vector<uint32_t> values(256);
  for (uint32_t v = 0; v < 256; ++v) values[v] = v << 16 | (255 - v) << 8 | v;
  std::vector<uint32_t> out(256);
  const std::vector<uint32_t> other(256, 0x123456);
  const WeightedPixels alone[] = {{values.data(), 1.0}, {other.data(), 0.0}};
  BlendInLinearLight(alone, out.data(), out.size());
  EXPECT_EQ(out, values) << "one picture at full weight comes back as it was, through linear light";
  const WeightedPixels alike[] = {{values.data(), 0.3}, {values.data(), 0.7}};
  std::fill(out.begin(), out.end(), 0);
  BlendInLinearLight(alike, out.data(), out.size());
  EXPECT_EQ(out, values) << "pictures alike mix to themselves";
  // Half black, half white is half the light: sRGB 188, not the 128 of mixing the values.
  const std::vector<uint32_t> black(1, 0x000000);
  const std::vector<uint32_t> white(1, 0xFFFFFF);
  const WeightedPixels halves[] = {{black.data(), 0.5}, {white.data(), 0.5}};
  BlendInLinearLight(halves, out.data(), 1);
  EXPECT_EQ(out[0], 0xBCBCBCu);
  const std::vector<uint32_t> red(1, 0xFF0000);
  const WeightedPixels mostlyRed[] = {{red.data(), 0.75}, {black.data(), 0.25}};
  BlendInLinearLight(mostlyRed, out.data(), 1);
  EXPECT_EQ(out[0], static_cast<uint32_t>(std::lround(255 * (1.055 * std::pow(0.75, 1 / 2.4) - 0.055))) << 16);
}

}  // namespace
