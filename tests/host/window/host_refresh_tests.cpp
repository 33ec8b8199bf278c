// The host display's refresh as measured from presents that wait for it, and the pictures the
// window composes for each refresh from the frames it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/common/crt_look.h"
#include "host/window/host_refresh.h"
#include "host/window/refresh_presenter.h"

namespace {

constexpr uint64_t kStart = 4'995'000'000;  // on the 15 ms grid below

struct MeasureCase {
  const char* name;
  double hz;
  double jitterMs;  // each present comes back this much off its refresh, either way at most
  int missedEvery;  // a refresh without a present this often; 0: none
  double nominalHz;
};

TEST(HostRefresh, MeasuresTheDisplaysOwnRateFromItsPresents) {
  const MeasureCase cases[] = {
      {"steady 60 Hz", 60, 0, 0, 0},
      {"59.94 Hz, mode says 60", 59.94, 0, 0, 60},
      {"jitter of 1 ms", 60, 1, 0, 60},
      {"a missed refresh now and then", 60, 0.3, 7, 60},
      {"144 Hz, mode unknown", 144, 0.2, 0, 0},
  };
  for (const MeasureCase& c : cases) {
    HostRefresh refresh(c.nominalHz);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-c.jitterMs * 1e6, c.jitterMs * 1e6);
    const double period = 1e9 / c.hz;
    for (int k = 0; k < 300; ++k) {
      if (c.missedEvery != 0 && k % c.missedEvery == 3) continue;
      refresh.Presented(kStart + static_cast<uint64_t>(std::llround(k * period + jitter(random))));
    }
    EXPECT_NEAR(static_cast<double>(refresh.PeriodNs()), period, 20'000) << c.name;  // 0.02 ms: 59.94 is not 60
  }
}

TEST(HostRefresh, WithoutPresentsTheModesRateOr60HzMakesTheGrid) {
  EXPECT_EQ(HostRefresh(0).PeriodNs(), 16'666'667u);
  EXPECT_EQ(HostRefresh(75).PeriodNs(), 13'333'333u);
  const HostRefresh refresh(50);
  EXPECT_EQ(refresh.RefreshesIn(1'000'000'000, 1'060'000'000), (std::vector<uint64_t>{1'020'000'000, 1'040'000'000, 1'060'000'000}));
  EXPECT_TRUE(refresh.RefreshesIn(1'000'000'001, 1'019'999'999).empty());
}

TEST(HostRefresh, TheGridRunsThroughTheLastPresentAndAStallStartsTheMeasureAgain) {
  HostRefresh refresh(60);
  for (int k = 0; k < 20; ++k) refresh.Presented(kStart + 3'000'000 + static_cast<uint64_t>(k) * 10'000'000);
  EXPECT_EQ(refresh.PeriodNs(), 10'000'000u);
  const uint64_t last = kStart + 3'000'000 + 190'000'000;
  EXPECT_EQ(refresh.RefreshesIn(last - 25'000'000, last - 1), (std::vector<uint64_t>{last - 20'000'000, last - 10'000'000}));
  EXPECT_EQ(refresh.RefreshesIn(last, last + 20'000'000), (std::vector<uint64_t>{last + 10'000'000, last + 20'000'000}));
  // Presents again after a second's pause: the interval before them is no refresh's.
  for (int k = 0; k < 20; ++k) refresh.Presented(last + 1'000'000'000 + static_cast<uint64_t>(k) * 12'000'000);
  EXPECT_EQ(refresh.PeriodNs(), 12'000'000u);
}

// Pictures of one pixel: frames at 0, 10, 20 ms of red, blue, blue, on a 15 ms grid.
class RefreshPresenterTest : public testing::Test {
 protected:
  static constexpr uint32_t kRed = 0xFF0000;
  static constexpr uint32_t kBlue = 0x0000FF;
  HostRefresh refresh{1000.0 / 15};
  uint32_t out = 0;
  Canvas Out() { return Canvas{&out, 1, 1, 1}; }
  void Keep(RefreshPresenter& p, uint32_t colour, bool changed, uint64_t ms) {
    p.Keep(&colour, 1, 1, 1, changed ? PictureRect{0, 0, 1, 1} : PictureRect{}, kStart + ms * 1'000'000);
  }
};

TEST_F(RefreshPresenterTest, BlendMixesTheFramesOfEachRefreshAndDrawsOnlyWhatDiffers) {
  RefreshPresenter p(Presentation::Blend, refresh);
  Keep(p, kRed, true, 0);
  EXPECT_TRUE(p.RefreshesBefore(kStart, kStart).empty()) << "nothing before the first frame";
  Keep(p, kBlue, true, 10);
  const uint64_t refreshAt = kStart + 15'000'000;
  ASSERT_EQ(p.RefreshesBefore(kStart + 20'000'000, kStart), std::vector<uint64_t>{refreshAt});
  EXPECT_EQ(p.Compose(refreshAt, Out()).width, 1);
  // The refresh from the first frame on: red for 10 ms of its 15, then blue, in linear light.
  EXPECT_NEAR(CrtLook::Linear(static_cast<uint8_t>(out >> 16)), 2.0 / 3, 0.01);
  EXPECT_NEAR(CrtLook::Linear(static_cast<uint8_t>(out & 0xFF)), 1.0 / 3, 0.01);
  Keep(p, kBlue, false, 20);
  out = 0;
  // All blue from here on: drawn once, then nothing to draw while it stays.
  EXPECT_EQ(p.Compose(refreshAt + 15'000'000, Out()).width, 1);
  EXPECT_EQ(out, kBlue);
  EXPECT_EQ(p.Compose(refreshAt + 30'000'000, Out()).width, 0);
}

TEST_F(RefreshPresenterTest, NearestShowsTheCanvasDrawnOnAndPastRefreshesCollapse) {
  RefreshPresenter p(Presentation::Nearest, refresh);
  Keep(p, kRed, true, 0);
  // A second late: of the refreshes gone by, only the last is still shown.
  const std::vector<uint64_t> due = p.RefreshesBefore(kStart + 1'000'000'000, kStart + 900'000'000);
  ASSERT_FALSE(due.empty());
  EXPECT_LT(due.front(), kStart + 900'000'000);
  EXPECT_GE(due.front(), kStart + 885'000'000);
  EXPECT_EQ(due.size(), 1 + (kStart + 1'000'000'000 - 1 - due.front()) / 15'000'000);
  out = kBlue;  // nearest draws nothing of its own: the frames were drawn on the canvas shown
  EXPECT_EQ(p.Compose(due.front(), Out()).width, 1);
  EXPECT_EQ(out, kBlue);
  EXPECT_EQ(p.Compose(due.back(), Out()).width, 0) << "the same frame again";
  EXPECT_TRUE(p.RefreshesBefore(kStart + 1'000'000'000, kStart + 990'000'000).empty()) << "each refresh is composed once";
}

}  // namespace
