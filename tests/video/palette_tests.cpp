// Palette loads, greyscale and the fades, on the emulated DAC and its frame log: each
// retrace-synchronised step is one display frame, the no-wait steps take none.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine_test_support.h"
#include "platform/pc.h"
#include "video/palette.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

namespace {

// What the programs below work with and what they leave.
Palette Start;   // loaded into the DAC before the fade
Palette Target;  // the fade's target or argument
Palette Work;    // the palette a fade changes in place
Palette Read;    // the DAC read back after the fade
// RunFade's program is a captureless lambda, so the fade to call reaches it through this variable.
void (*FadeCall)() = nullptr;

// Fills a palette from a rule on the component index k, which runs from 0 to 767: entry k / 3,
// then red, green or blue by k % 3. Index 302 is the blue of entry 100.
Palette Pattern(unsigned (*component)(unsigned k)) {
  Palette p;
  for (unsigned k = 0; k < p.size(); ++k) p[k] = static_cast<uint8_t>(component(k));
  return p;
}

// The DAC of every frame scanned while the fade ran, and of the frame after it.
struct FadeFrames {
  std::vector<std::vector<uint8_t>> during;
  // Stays empty if no such frame was recorded.
  std::vector<uint8_t> after;
};

// Runs one fade on a fresh machine and sorts the recorded frames by the scene name in force. Start
// must be set beforehand, as it is loaded into the DAC first; Read is overwritten with the DAC's
// final contents.
FadeFrames RunFade(void (*fade)()) {
  FadeCall = fade;
  const RecordingHost host = RunRecorded([] {
    SetMode320x200();
    SetPaletteNoWait(Start);
    // Begins the fade right after a retrace, so that a fade waiting for one retrace per step
    // yields as many "fade" frames as it has steps.
    WaitRetrace();
    TraceScene("fade");
    FadeCall();
    TraceScene("after");
    GetPalette(Read);
    // Lets a frame with the fade's result go by, to be recorded under "after".
    WaitRetrace();
  });
  FadeFrames frames;
  for (const RecordedFrame& f : host.frames) {
    if (f.scene == "fade") frames.during.push_back(f.dac);
    if (f.scene == "after" && frames.after.empty()) frames.after = f.dac;
  }
  return frames;
}

using Expected = unsigned (*)(unsigned step, unsigned k);

// Frame i of the fade shows the DAC after i steps (the first shows the start), the frame
// after it the result of the last step.
void ExpectOneFramePerStep(const FadeFrames& frames, unsigned steps, Expected expected, const char* name) {
  // The size checks come first because the loops index without bounds checks; a failed ASSERT
  // leaves only this helper, not the calling test.
  ASSERT_EQ(frames.during.size(), steps) << name;
  ASSERT_EQ(frames.after.size(), 768u) << name;
  // Runs to steps inclusive: 64 steps have 65 states, 0 to 64, the last of them taken from the
  // frame after the fade.
  for (unsigned i = 0; i <= steps; ++i) {
    const std::vector<uint8_t>& dac = i < steps ? frames.during[i] : frames.after;
    for (unsigned k = 0; k < 768; ++k) ASSERT_EQ(dac[k], expected(i, k)) << name << ": step " << i << " component " << k;
  }
  // Also compares what GetPalette read through the ports, not just what the host was shown.
  for (unsigned k = 0; k < 768; ++k) ASSERT_EQ(Read[k], expected(steps, k)) << name << ": read back, component " << k;
}

// Whether component k belongs to an entry from first to last, both included: 157 to 255 covers k
// from 471 to 767. With first above last it is never true.
unsigned Inside(unsigned k, unsigned first, unsigned last) { return k / 3 >= first && k / 3 <= last; }

TEST(Palette, SetAndGetPaletteCarryEverySixBitValueInEntryOrder) {
  // Since 5 is odd, 64 components in a row starting at a multiple of 64 take all 64 values; k / 64
  // shifts each such block by one, so that data misplaced by a whole block shows.
  Start = Pattern([](unsigned k) { return (k * 5 + k / 64) % 64; });
  RunRecorded([] {
    PortOut(kDacWriteIndex, 100);  // both loads start from entry 0 whatever the indexes were
    SetPaletteNoWait(Start);
    PortOut(kDacReadIndex, 7);
    // One read out of three leaves the DAC in the middle of entry 7, so GetPalette has to restart
    // the component sequence too.
    PortIn(kDacData);
    GetPalette(Read);
    Work = Read;
    // The reversed palette differs from what is loaded, so SetPalette has something to change;
    // Target merely holds the second read-back.
    std::reverse(Work.begin(), Work.end());
    SetPalette(Work);
    GetPalette(Target);
  });
  EXPECT_EQ(Read, Start);
  EXPECT_EQ(Target, Work);
}

TEST(Palette, GreyscaleRoundsTheWeightedSumHalvesUp) {
  struct Case {
    uint8_t r, g, b, grey;
  };
  // The weights are 30, 59 and 11 hundredths: 37, 39, 49 sums to 1110 + 2301 + 539 = 3950, or
  // 39.5, which rounds to 40; 5, 0, 0 gives 1.5 and so 2.
  const Case cases[] = {{37, 39, 49, 40}, {0, 0, 0, 0},    {63, 63, 63, 63}, {63, 0, 0, 19},
                        {0, 63, 0, 37},   {0, 0, 63, 7},   {1, 1, 0, 1},     {5, 0, 0, 2}};
  Palette p{};
  for (unsigned i = 0; i < std::size(cases); ++i) {
    p[3 * i] = cases[i].r, p[3 * i + 1] = cases[i].g, p[3 * i + 2] = cases[i].b;
  }
  Greyscale(p);
  for (unsigned i = 0; i < std::size(cases); ++i) {
    for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(p[3 * i + c], cases[i].grey) << int(cases[i].r) << "," << int(cases[i].g) << "," << int(cases[i].b);
  }
}

TEST(Palette, GreyscaleIsWithinHalfOfTheWeightedSumForEveryColour) {
  // The 262,144 six-bit colours go through in 1,024 palettes of 256.
  for (unsigned base = 0; base < 64 * 64 * 64; base += 256) {
    Palette p;
    for (unsigned i = 0; i < 256; ++i) {
      const unsigned colour = base + i;
      // The colour number holds red in bits 12 to 17, green in 6 to 11 and blue in 0 to 5: 4097 is
      // red 1, green 0, blue 1.
      p[3 * i] = static_cast<uint8_t>(colour >> 12), p[3 * i + 1] = static_cast<uint8_t>(colour >> 6 & 63),
      p[3 * i + 2] = static_cast<uint8_t>(colour & 63);
    }
    const Palette original = p;
    Greyscale(p);
    for (unsigned i = 0; i < 256; ++i) {
      const int sum = 30 * original[3 * i] + 59 * original[3 * i + 1] + 11 * original[3 * i + 2];
      const int distance = 100 * p[3 * i] - sum;  // in hundredths of a level
      // The bounds are uneven because halves go up: for a sum of 3950, grey 40 is at distance 50
      // and passes, while 39 is at -50 and fails.
      ASSERT_TRUE(distance > -50 && distance <= 50) << "colour " << base + i << " grey " << int(p[3 * i]);
      ASSERT_TRUE(p[3 * i + 1] == p[3 * i] && p[3 * i + 2] == p[3 * i]);
    }
  }
}

TEST(Palette, DarkenEntriesLowersTheNonZeroComponentsOfItsRunOnly) {
  // Reds are zero, to show that zero stays zero; setting the low bit makes the other components
  // odd and so never zero.
  Palette p = Pattern([](unsigned k) { return k % 3 == 0 ? 0u : (k % 64) | 1; });
  const Palette before = p;
  // The run is given as a count and a pointer to its first component: 15 entries from 240 end at
  // 254, so 239 and 255 must keep their values.
  DarkenEntries(15, &p[240 * 3]);
  for (unsigned k = 0; k < 768; ++k) {
    const bool inRun = Inside(k, 240, 254);
    EXPECT_EQ(p[k], inRun && before[k] != 0 ? before[k] - 1 : before[k]) << k;
  }
}

TEST(Palette, BlackAndWhiteLoadOnTheNextRetrace) {
  Start = Pattern([](unsigned k) { return k % 64; });
  const FadeFrames black = RunFade(BlackPalette);
  // One step means one frame still showing Start, then the loaded palette in the frame after.
  ExpectOneFramePerStep(black, 1, [](unsigned step, unsigned k) { return step == 0 ? k % 64 : 0u; }, "BlackPalette");
  const FadeFrames white = RunFade(WhitePalette);
  ExpectOneFramePerStep(white, 1, [](unsigned step, unsigned k) { return step == 0 ? k % 64 : 63u; }, "WhitePalette");
}

// One row of the fade table. setUp fills the shared palettes before the machine runs, fade is the
// call made on it, and steps is how many frames it must take. expected gives component k of the
// DAC after the given number of steps, where step 0 is the DAC before the fade.
struct FadeCase {
  const char* name;
  void (*setUp)();
  void (*fade)();
  unsigned steps;
  Expected expected;
};

// Start, Target and Work for the cases: a ramp below 20 and a target from 20 up, so that
// every fade-in starts at or below its target and every fade-down at or above.
unsigned Low(unsigned k) { return k * 7 % 20; }
unsigned High(unsigned k) { return 20 + k % 44; }
// The three components of an entry share a level from 30 to 49, so a target of k % 64 lies above
// some of them and below others.
unsigned Grey(unsigned k) { return 30 + k / 3 % 20; }

// No six-bit level is more than 63 steps from another, so the 63-step fades can just reach their
// targets. The 64-step ones have one more state to check: FadeOut from 63 is at 0 after step 63
// and must still be there after step 64.
const FadeCase kFades[] = {
    {"FadeOut from 63", [] { Start = Target = Pattern([](unsigned) { return 63u; }); },
     [] { FadeOut(Target); }, 64,
     [](unsigned step, unsigned) { return step < 63 ? 63 - step : 0u; }},
    {"FadeOut of a ramp", [] { Start = Target = Pattern([](unsigned k) { return k % 64; }); },
     [] { FadeOut(Target); }, 64,
     [](unsigned step, unsigned k) { return k % 64 > step ? k % 64 - step : 0u; }},
    {"FadeIn from black", [] { Start.fill(0); Target = Pattern([](unsigned k) { return k % 64; }); },
     [] { FadeIn(Target); }, 63,
     [](unsigned step, unsigned k) { return std::min(step, k % 64); }},
    {"FadeInRange 157-255", [] { Start = Pattern(Low); Target = Pattern(High); },
     [] { FadeInRange(Target, 157, 255); }, 63,
     [](unsigned step, unsigned k) { return Inside(k, 157, 255) ? std::min(Low(k) + step, High(k)) : Low(k); }},
    {"FadeToWhiteRange 10-20", [] { Start = Pattern(High); Target = Pattern(Low); },
     [] { FadeToWhiteRange(Target, 10, 20); }, 64,
     [](unsigned step, unsigned k) {
       if (step == 0) return High(k);  // the DAC before the first step
       // This fade starts from its argument, not from the DAC: the first step already shows Low
       // everywhere, raised by one inside the run.
       return Inside(k, 10, 20) ? std::min(Low(k) + step, 63u) : Low(k);
     }},
    {"FadeDownRange from white", [] { Start.fill(63); Target = Pattern(High); },
     [] { FadeDownRange(Target, 0, 255); }, 64,
     [](unsigned step, unsigned k) { return std::max(63 - std::min(step, 63u), High(k)); }},
    {"FadeDownRange 100-200", [] { Start = Pattern(High); Target = Pattern(Low); },
     [] { FadeDownRange(Target, 100, 200); }, 64,
     [](unsigned step, unsigned k) {
       // Taking off at most High(k) keeps the unsigned subtraction from wrapping. Component 302
       // starts at 58 with target 14: 48 after 10 steps, and after 64 the difference is 0, which
       // max lifts to 14.
       return Inside(k, 100, 200) ? std::max(High(k) - std::min(step, High(k)), Low(k)) : High(k);
     }},
    {"FadeRangeToward 0-156", [] { Start = Work = Pattern(Grey); Target = Pattern([](unsigned k) { return k % 64; }); },
     [] { FadeRangeToward(Work, Target, 0, 156); }, 63,
     [](unsigned step, unsigned k) {
       if (!Inside(k, 0, 156)) return Grey(k);
       const unsigned g = Grey(k), t = k % 64;
       // Moves up or down by one per step and stops at the target: component 62 goes from 30 to 62
       // in 32 steps, component 0 from 30 to 0 in 30.
       return g < t ? std::min(g + step, t) : std::max(g - std::min(step, g), t);
     }},
    // first > last: nothing changes, and every step still waits for its frame.
    {"FadeInRange 200-100", [] { Start = Pattern(Low); Target = Pattern(High); },
     [] { FadeInRange(Target, 200, 100); }, 63, [](unsigned, unsigned k) { return Low(k); }},
    {"FadeToWhiteRange 1-0", [] { Start = Pattern(High); Target = Pattern(Low); },
     [] { FadeToWhiteRange(Target, 1, 0); }, 64,
     [](unsigned step, unsigned k) { return step == 0 ? High(k) : Low(k); }},
    {"FadeDownRange 255-0", [] { Start = Pattern(High); Target = Pattern(Low); },
     [] { FadeDownRange(Target, 255, 0); }, 64, [](unsigned, unsigned k) { return High(k); }},
    {"FadeRangeToward 157-156", [] { Start = Work = Pattern(Grey); Target = Pattern(Low); },
     [] { FadeRangeToward(Work, Target, 157, 156); }, 63, [](unsigned, unsigned k) { return Grey(k); }},
    {"FadeOutStep", [] { Start = Work = Pattern(High); },
     [] { FadeOutStep(Work); }, 1,
     [](unsigned step, unsigned k) { return High(k) - step; }},
};

TEST(Palette, EveryFadeTakesOneFramePerStepAndEndsWhereItsRuleSays) {
  for (const FadeCase& c : kFades) {
    c.setUp();
    // RunFade, evaluated as an argument, has filled Read by the time the helper compares it.
    ExpectOneFramePerStep(RunFade(c.fade), c.steps, c.expected, c.name);
  }
}

// The fade takes its full 63 frames even though the only non-zero component arrives early: frame
// 20 is the first to show 20, and the later ones must not pass it.
TEST(Palette, FadeInReachesTwentyInTwentyStepsAndStaysThere) {
  Start.fill(0);
  Target.fill(0);
  Target[0] = 20;
  const FadeFrames frames = RunFade([] { FadeIn(Target); });
  ASSERT_EQ(frames.during.size(), 63u);
  for (unsigned i = 0; i < 63; ++i) EXPECT_EQ(frames.during[i][0], std::min(i, 20u)) << i;
  EXPECT_EQ(frames.after[0], 20);
}

TEST(Palette, InPlaceFadesChangeTheCallersPaletteAndCopiesDoNot) {
  Start = Work = Pattern(Grey);
  Target = Pattern([](unsigned k) { return k % 64; });
  // FadeRangeToward and FadeOutStep work on the palette they are given, so the caller sees the
  // result; FadeOut and FadeToWhiteRange must leave theirs as it was.
  RunFade([] { FadeRangeToward(Work, Target, 0, 156); });
  // After 63 steps the components in the run have reached their targets; those from entry 157 on
  // are untouched.
  for (unsigned k = 0; k < 768; ++k) EXPECT_EQ(Work[k], Inside(k, 0, 156) ? k % 64 : Grey(k)) << k;

  Start = Target = Pattern(High);
  RunFade([] { FadeOut(Target); });
  RunFade([] { FadeToWhiteRange(Target, 0, 255); });
  EXPECT_EQ(Target, Pattern(High));

  Start = Work = Pattern(High);
  RunFade([] { FadeOutStep(Work); });
  // High is at least 20, so the subtraction cannot go below zero.
  EXPECT_EQ(Work, Pattern([](unsigned k) { return High(k) - 1; }));
}

// Like FadeCase, but for steps that wait for no retrace: there are no frames to compare, so the
// result is judged by the DAC read back into Read.
struct StepCase {
  const char* name;
  void (*setUp)();
  void (*step)();
  Expected dac;   // step 1 of it: what the DAC holds after
  bool inPlace;   // whether Work must equal the DAC afterwards
};

// Start is chosen to show where a step takes its levels from. FadeOutStepNoWait and
// StepPaletteToward are run with a DAC unlike Work, so their results must come from Work;
// FadeInStepNoWait gets only its target and must move on from what the DAC holds.
const StepCase kNoWaitSteps[] = {
    {"FadeOutStepNoWait", [] { Start.fill(9); Work = Pattern(High); }, [] { FadeOutStepNoWait(Work); },
     [](unsigned, unsigned k) { return High(k) - 1; }, true},
    {"FadeInStepNoWait", [] { Start = Pattern(Low); Target = Pattern(High); }, [] { FadeInStepNoWait(Target); },
     [](unsigned, unsigned k) { return Low(k) + 1; }, false},
    {"FadeInStepNoWait at its target", [] { Start = Target = Pattern(High); }, [] { FadeInStepNoWait(Target); },
     [](unsigned, unsigned k) { return High(k); }, false},
    {"StepPaletteToward", [] { Start.fill(0); Work = Pattern(Grey); Target = Pattern([](unsigned k) { return k % 64; }); },
     [] { StepPaletteToward(Work, Target); },
     [](unsigned, unsigned k) {
       const unsigned g = Grey(k), t = k % 64;
       // One level toward the target, or none when already there: component 0 goes from 30 to 29,
       // component 62 from 30 to 31.
       return g == t ? g : g < t ? g + 1 : g - 1;
     },
     true},
};

TEST(Palette, NoWaitStepsLoadAtOnceWithoutAFrameOfTheirOwn) {
  for (const StepCase& c : kNoWaitSteps) {
    c.setUp();
    const FadeFrames frames = RunFade(c.step);
    // The scene changes to "after" before another frame is recorded, so a single frame under
    // "fade" would mean that the step had waited.
    EXPECT_EQ(frames.during.size(), 0u) << c.name;
    for (unsigned k = 0; k < 768; ++k) {
      ASSERT_EQ(Read[k], c.dac(1, k)) << c.name << " component " << k;
      if (c.inPlace) {
        ASSERT_EQ(Work[k], Read[k]) << c.name << " component " << k;
      }
    }
  }
}

// Once per displayed page, as the scenes call them: the no-wait step shows in every frame,
// the retrace-synchronised one adds a frame of its own to each.
TEST(Palette, PagedFadeStepsSpanOneOrTwoFramesEach) {
  struct Case {
    void (*loop)();
    unsigned framesPerStep;
  };
  const Case cases[] = {
      {[] { for (int i = 0; i < 64; ++i) { ShowPage(0); FadeOutStepNoWait(Work); } }, 1},
      {[] { for (int i = 0; i < 64; ++i) { ShowPage(0); FadeOutStep(Work); } }, 2},
  };
  for (const Case& c : cases) {
    Start = Work = Pattern([](unsigned) { return 63u; });
    const FadeFrames frames = RunFade(c.loop);
    // The 64 passes must give 64 frames with the no-wait step and 128 with the synchronised one.
    ASSERT_EQ(frames.during.size(), 64 * c.framesPerStep);
    for (unsigned i = 0; i < frames.during.size(); ++i) {
      // Each frame shows the steps loaded before its retrace began.
      const unsigned steps = i / c.framesPerStep;
      // With two frames per step, frames 0 and 1 show 63, frames 2 and 3 show 62, and frame 127
      // shows 0.
      ASSERT_EQ(frames.during[i][0], 63 - steps) << "frame " << i << " of " << c.framesPerStep;
    }
    // The last frame was at 0 already, so the 64th step must hold there and not wrap round.
    EXPECT_EQ(frames.after[0], 0);
  }
}

}  // namespace
