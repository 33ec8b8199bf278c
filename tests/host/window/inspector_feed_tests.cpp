// When the machine hands the window's inspector a frame's state, and when it records.
#include <gtest/gtest.h>

#include "host/window/inspector_feed.h"
#include "platform/inspection.h"

namespace {

// The window's inspector gets a frame only once the frame's activity was recorded from its
// start; while the show plays, a few a second; a frame held, at once.
TEST(InspectorFeed, TheFeedSendsWholeFramesAFewASecondAndEveryFrameHeld) {
  constexpr uint64_t kMs = 1'000'000;
  InspectorFeed feed(false);
  EXPECT_FALSE(feed.Due(3, true, 0)) << "closed";
  feed.Follow(true, 5);
  struct Case {
    uint64_t frame;
    bool held;
    uint64_t wallNs;
    bool due;
  };
  const Case cases[] = {
      {4, true, 0, false},         // recorded only from its end on
      {5, false, 0, true},         // the first whole frame
      {6, false, 100 * kMs, false},
      {7, true, 150 * kMs, true},  // held
      {8, false, 400 * kMs, false},
      {9, false, 450 * kMs, true},  // 300 ms after the last
  };
  for (const Case& c : cases) EXPECT_EQ(feed.Due(c.frame, c.held, c.wallNs), c.due) << c.frame;
  feed.Follow(false, 10);
  EXPECT_EQ(InspectLastActivity(), nullptr) << "closed, the machine records nothing";
  EXPECT_FALSE(feed.Due(10, true, 1000 * kMs));
  feed.Follow(true, 12);
  EXPECT_NE(InspectLastActivity(), nullptr);
  EXPECT_FALSE(feed.Due(11, true, 1000 * kMs)) << "opened again: recorded afresh";
  EXPECT_TRUE(feed.Due(12, false, 1000 * kMs));
  feed.Follow(false, 13);
}

}  // namespace
