// The video export's progress line.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/progress_bar.h"

namespace {

TEST(ProgressBar, LineShowsTheBarThePercentAndTheTimeLeft) {
  struct Case {
    double fraction;
    double secondsLeft;
    std::string line;
  };
  // A negative time stands for unknown and leaves the time out. Percent and bar round down: 0.999
  // of 30 cells fills 29 and reads 99%, so only a finished export shows 100%. 61.4 seconds reads
  // 1:01.
  const Case cases[] = {
      {0.0, -1, "\r[..............................]   0%"},
      {0.5, 61.4, "\r[###############...............]  50%  1:01 left"},
      {0.999, 0.4, "\r[#############################.]  99%  0:00 left"},
      {1.0, 0, "\r[##############################] 100%  0:00 left"},
      {1.5, 0, "\r[##############################] 100%  0:00 left"},  // never past the end
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine(c.fraction, c.secondsLeft), c.line) << c.fraction;
}

}  // namespace
