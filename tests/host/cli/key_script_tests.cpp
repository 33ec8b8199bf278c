/*
 * Checks the key table and the key-script parser behind it. Two tests look names up with FindUsKey
 * and walk UsKeyNames; the other two give ParseKeyScript whole scripts and compare the entries it
 * returns, or the refusal and its message. Each test builds its own cases and error string, so
 * none depends on another having run.
 */
#include "host/cli/key_script.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct KeyCase {
  const char* name;
  uint8_t code;
  bool shift;
};

// Set-1 make codes of a US keyboard, as the PC/AT technical reference lists them.
TEST(KeyScriptTest, KeysMapToUsSet1ScanCodes) {
  // Letters share one code in both cases and differ only in shift: q and Q are both 0x10. A
  // shifted symbol has the code of the key it sits on, so * is 0x09, the code just before 9's
  // 0x0A.
  const KeyCase cases[] = {
      {"esc", 0x01, false},   {"enter", 0x1C, false}, {"space", 0x39, false}, {"tab", 0x0F, false},
      {"1", 0x02, false},     {"5", 0x06, false},     {"9", 0x0A, false},     {"0", 0x0B, false},
      {"q", 0x10, false},     {"p", 0x19, false},     {"a", 0x1E, false},     {"l", 0x26, false},
      {"z", 0x2C, false},     {"m", 0x32, false},     {"y", 0x15, false},     {"Q", 0x10, true},
      {"A", 0x1E, true},      {"M", 0x32, true},      {"*", 0x09, true},      {"+", 0x0D, true},
      {"-", 0x0C, false},     {".", 0x34, false},
  };
  for (const KeyCase& c : cases) {
    const KeyName* key = FindUsKey(c.name);
    // Stops the test on a missing name, since the next lines read through the pointer.
    ASSERT_NE(key, nullptr) << c.name;
    EXPECT_EQ(key->key.code, c.code) << c.name;
    EXPECT_FALSE(key->key.extended) << c.name;
    EXPECT_EQ(key->shift, c.shift) << c.name;
  }
}

TEST(KeyScriptTest, TableHasEveryKeyOnceAndEachKeystrokeOnce) {
  std::set<std::string> names;
  std::set<std::pair<uint8_t, bool>> strokes;
  for (const KeyName& key : UsKeyNames()) {
    EXPECT_TRUE(names.insert(key.name).second) << key.name;
    // The shift state is part of the keystroke: a and A both have 0x1E and would collide on the
    // code alone.
    EXPECT_TRUE(strokes.insert({key.key.code, key.shift}).second) << key.name;
  }
  // esc enter space tab, 26 letters twice, 10 digits, * + - .
  EXPECT_EQ(names.size(), 4u + 52u + 10u + 4u);
  for (char c = 'a'; c <= 'z'; ++c) {
    const KeyName* lower = FindUsKey(std::string(1, c));
    // For c = 'd' the offset is 3, and 'A' + 3 is 'D'.
    const KeyName* upper = FindUsKey(std::string(1, static_cast<char>(c - 'a' + 'A')));
    ASSERT_NE(lower, nullptr) << c;
    ASSERT_NE(upper, nullptr) << c;
    EXPECT_EQ(lower->key.code, upper->key.code) << c;
    EXPECT_FALSE(lower->shift) << c;
    EXPECT_TRUE(upper->shift) << c;
  }
  // Lookup is exact in case and length. The table has + but not =, though both sit on one key.
  for (const char* unknown : {"", "ESC", "Esc", "=", "/", "f1", "aa", "return"}) {
    EXPECT_EQ(FindUsKey(unknown), nullptr) << unknown;
  }
}

TEST(KeyScriptTest, ParsesEntriesInOrderWithHoldAndText) {
  std::string error;
  // Five entries, one for each kind of moment. A hold may be left out, or written with or without
  // its trailing s, as ~2 and ~0.25s show.
  const auto entries = ParseKeyScript("esc@0,A@12.5s~2,*@f100~0.25s,space@cube#10,.@water+1.5s~0.000000001", &error);
  ASSERT_TRUE(entries.has_value()) << error;
  // The entries are indexed up to e[4] below, so a wrong count must end the test here.
  ASSERT_EQ(entries->size(), 5u);
  const auto& e = *entries;
  EXPECT_EQ(e[0].key.code, 0x01);
  EXPECT_FALSE(e[0].shift);
  EXPECT_EQ(e[0].when.kind, When::Kind::BeforeStart);
  EXPECT_EQ(e[0].holdNs, 100'000'000u);  // a tap
  EXPECT_EQ(e[0].text, "esc@0");

  EXPECT_EQ(e[1].key.code, 0x1E);
  EXPECT_TRUE(e[1].shift);
  EXPECT_EQ(e[1].when.kind, When::Kind::Time);
  EXPECT_EQ(e[1].when.ns, 12'500'000'000u);
  EXPECT_EQ(e[1].holdNs, 2'000'000'000u);
  EXPECT_EQ(e[1].text, "A@12.5s~2");

  EXPECT_EQ(e[2].key.code, 0x09);
  EXPECT_TRUE(e[2].shift);
  EXPECT_EQ(e[2].when.kind, When::Kind::Frame);
  EXPECT_EQ(e[2].when.frame, 100u);
  EXPECT_EQ(e[2].holdNs, 250'000'000u);

  EXPECT_EQ(e[3].key.code, 0x39);
  EXPECT_EQ(e[3].when.kind, When::Kind::SceneIteration);
  EXPECT_EQ(e[3].when.scene, "cube");
  EXPECT_EQ(e[3].when.iteration, 10u);
  EXPECT_EQ(e[3].holdNs, 100'000'000u);

  EXPECT_EQ(e[4].key.code, 0x34);
  EXPECT_EQ(e[4].when.kind, When::Kind::SceneTime);
  EXPECT_EQ(e[4].when.ns, 1'500'000'000u);
  // One nanosecond is the shortest hold accepted; ~0 is refused as not longer than 0.
  EXPECT_EQ(e[4].holdNs, 1u);
  EXPECT_EQ(e[4].text, ".@water+1.5s~0.000000001");
}

struct BadScript {
  const char* script;
  const char* errorPart;
};

TEST(KeyScriptTest, RejectsBadScriptsNamingTheEntry) {
  // A comma always has an entry on both sides, so "esc@0," ends in an empty one and "" is itself
  // one empty entry. The hold is everything after the first ~, which is why "a@1s~2~3" complains
  // of "2~3". Spaces are not trimmed: "a " is an unknown key.
  const BadScript cases[] = {
      {"", "entry \"\": empty"},
      {"esc@0,", "entry \"\": empty"},
      {",esc@0", "entry \"\": empty"},
      {"esc@0,,a@1s", "entry \"\": empty"},
      {"esc", "entry \"esc\": expected KEY@WHEN"},
      {"@1s", "unknown key \"\""},
      {"escape@1s", "entry \"escape@1s\": unknown key \"escape\""},
      {"a@0,F1@2s", "entry \"F1@2s\": unknown key \"F1\""},
      {"a@", "entry \"a@\": empty time"},
      {"a@2", "entry \"a@2\""},
      {"a@cub#1", "unknown scene \"cub\""},
      {"a@1s~", "entry \"a@1s~\": bad seconds"},
      {"a@1s~0", "longer than 0"},
      {"a@1s~0s", "longer than 0"},
      {"a@1s~-1", "bad seconds \"-1\""},
      {"a@1s~1x", "bad seconds \"1x\""},
      {"a@1s~2~3", "bad seconds \"2~3\""},
      {"a @1s", "unknown key \"a \""},
  };
  for (const BadScript& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, &error).has_value()) << c.script;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.script << " gave: " << error;
    // The message must stay on a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.script;
  }
}

}  // namespace
