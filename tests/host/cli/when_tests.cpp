/*
 * Checks how the text of a moment becomes a When, and how bad text is refused. Tables of good and
 * bad texts go through ParseWhen, which must fill in the right kind and numbers or give an error
 * that mentions the offending part. Scene names are checked against SceneNames, the same list
 * IsSceneName must agree with, and ParseSecondsNs is called directly to test its precision.
 */
#include "host/cli/when.h"

#include <gtest/gtest.h>

namespace {

using Kind = When::Kind;

// A text and the whole When it must give. Fields that its form doesn't use are expected to be 0 or
// empty.
struct GoodCase {
  const char* text;
  Kind kind;
  uint64_t ns;
  uint64_t frame;
  const char* scene;
  uint32_t iteration;
};

TEST(WhenTest, ParsesEveryForm) {
  // A bare "0" means before the start, while "0s" is a time of zero, a different kind. The largest
  // time, 18446744073.709551615 s, is exactly 2^64 - 1 nanoseconds.
  const GoodCase cases[] = {
      {"0", Kind::BeforeStart, 0, 0, "", 0},
      {"0s", Kind::Time, 0, 0, "", 0},
      {"12.5s", Kind::Time, 12'500'000'000, 0, "", 0},
      {"3s", Kind::Time, 3'000'000'000, 0, "", 0},
      {"0.000000001s", Kind::Time, 1, 0, "", 0},
      {"1.999999999s", Kind::Time, 1'999'999'999, 0, "", 0},
      {"007.25s", Kind::Time, 7'250'000'000, 0, "", 0},
      {"18446744073.709551615s", Kind::Time, UINT64_MAX, 0, "", 0},
      {"f0", Kind::Frame, 0, 0, "", 0},
      {"f1234", Kind::Frame, 0, 1234, "", 0},
      {"f18446744073709551615", Kind::Frame, 0, UINT64_MAX, "", 0},
      {"cube+2.5s", Kind::SceneTime, 2'500'000'000, 0, "cube", 0},
      {"shell+0s", Kind::SceneTime, 0, 0, "shell", 0},
      {"endscroll+0.1s", Kind::SceneTime, 100'000'000, 0, "endscroll", 0},
      {"cube#10", Kind::SceneIteration, 0, 0, "cube", 10},
      {"opening#1", Kind::SceneIteration, 0, 0, "opening", 1},
      {"water#4294967295", Kind::SceneIteration, 0, 0, "water", UINT32_MAX},
  };
  for (const GoodCase& c : cases) {
    std::string error;
    const std::optional<When> when = ParseWhen(c.text, &error);
    // The value is read through the optional below, so a refusal must end the test here.
    ASSERT_TRUE(when.has_value()) << c.text << ": " << error;
    EXPECT_EQ(when->kind, c.kind) << c.text;
    EXPECT_EQ(when->ns, c.ns) << c.text;
    EXPECT_EQ(when->frame, c.frame) << c.text;
    EXPECT_EQ(when->scene, c.scene) << c.text;
    EXPECT_EQ(when->iteration, c.iteration) << c.text;
  }
}

struct BadCase {
  const char* text;
  const char* errorPart;  // the error must mention this
};

TEST(WhenTest, RejectsBadTextNamingTheProblem) {
  // Many cases sit one step past a limit: a tenth fraction digit, one nanosecond over 64 bits,
  // iteration 4294967296 for a 32-bit field. "18446744073.709551616s" has whole seconds that still
  // fit, so the overflow shows only once the fraction is added. In "cube#10+2s" the # decides the
  // form, and all that follows it is the iteration.
  const BadCase cases[] = {
      {"", "empty"},
      {"00", "\"00\""},
      {"12.5", "\"12.5\""},
      {"-1s", "negative"},
      {"s", "\"\""},
      {".5s", "\".5\""},
      {"5.s", "\"5.\""},
      {"1.0000000001s", "\"1.0000000001\""},
      {"1e3s", "\"1e3\""},
      {"1.5.2s", "\"1.5.2\""},
      {"18446744073.709551616s", "too large"},
      {"18446744074s", "too large"},
      {"f", "\"f\""},
      {"f-1", "\"f-1\""},
      {"f12x", "\"f12x\""},
      {"f18446744073709551616", "\"f18446744073709551616\""},
      {"cub+2s", "unknown scene \"cub\""},
      {"box#3", "unknown scene \"box\""},
      {"+2s", "unknown scene \"\""},
      {"cube+2", "trailing s"},
      {"cube+", "trailing s"},
      {"cube+-2s", "\"-2\""},
      {"cube#0", "bad iteration \"0\""},
      {"cube#", "bad iteration \"\""},
      {"cube#1.5", "bad iteration \"1.5\""},
      {"cube#4294967296", "bad iteration \"4294967296\""},
      {"cube#10+2s", "bad iteration \"10+2s\""},
      {"soon", "\"soon\""},
  };
  for (const BadCase& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWhen(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(WhenTest, UnknownSceneErrorListsTheScenes) {
  std::string error;
  // "cubes" merely begins with a real name, which must not be enough to match.
  ASSERT_FALSE(ParseWhen("cubes#1", &error).has_value());
  for (const std::string_view name : SceneNames) {
    EXPECT_NE(error.find(name), std::string::npos) << name;
  }
}

TEST(WhenTest, EverySceneNameIsAcceptedAndNoOther) {
  // Walks the list itself, so a scene added to SceneNames is covered without a change here.
  for (const std::string_view name : SceneNames) {
    EXPECT_TRUE(IsSceneName(name)) << name;
    std::string error;
    const std::optional<When> when = ParseWhen(std::string(name) + "#2", &error);
    ASSERT_TRUE(when.has_value()) << name << ": " << error;
    EXPECT_EQ(when->scene, name);
  }
  // Case and trailing spaces count: "Cube" and "cube " are not "cube".
  for (const char* other : {"", "box", "Cube", "cube ", "scroller"}) {
    EXPECT_FALSE(IsSceneName(other)) << other;
  }
}

TEST(WhenTest, SecondsKeepEveryFractionDigitExactly) {
  // Digits a binary float would round: each must come through to the nanosecond.
  const std::pair<const char*, uint64_t> cases[] = {
      {"0.1", 100'000'000}, {"0.3", 300'000'000}, {"2.675", 2'675'000'000},
      {"0.123456789", 123'456'789}, {"9.00000001", 9'000'000'010}, {"123", 123'000'000'000},
  };
  // Fraction digits count from the left, as if padded to nine: the eight in "9.00000001" stand for
  // 000000010, so the result is 9 s and 10 ns. These texts carry no trailing s.
  for (const auto& [text, ns] : cases) {
    std::string error;
    const std::optional<uint64_t> parsed = ParseSecondsNs(text, &error);
    ASSERT_TRUE(parsed.has_value()) << text << ": " << error;
    EXPECT_EQ(*parsed, ns) << text;
  }
}

}  // namespace
