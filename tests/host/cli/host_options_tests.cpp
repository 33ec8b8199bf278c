/*
 * Checks how a command line becomes a HostOptions and how a bad one is refused with a single-line
 * error. Word lists go through two helpers: ParseOk for lines that must be accepted, and Parse
 * where the error text matters, which is then searched for the part that names the problem.
 * Parsing also looks at the file system, since an unwritable output or two outputs to one file are
 * refused; scratch directories give those tests real paths. The help text is checked too, both its
 * layout and its lists of options and window keys.
 */
#include "host/cli/hotkeys.h"
#include "host/cli/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "scratch_dir.h"

namespace {

// Puts the program name in front, as a real argv has it. The pointers borrow from words, which is
// taken by value and so outlives the call.
std::optional<HostOptions> Parse(std::vector<std::string> words, std::string* error) {
  std::vector<const char*> argv = {"unchained"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ParseHostOptions(static_cast<int>(argv.size()), argv.data(), error);
}

// A refusal is recorded as a test failure with its error, and defaults are returned, so the
// caller's remaining checks still run instead of throwing on an empty optional.
HostOptions ParseOk(std::vector<std::string> words) {
  std::string error;
  std::optional<HostOptions> options = Parse(std::move(words), &error);
  EXPECT_TRUE(options.has_value()) << error;
  return options.value_or(HostOptions{});
}

TEST(HostOptionsTest, NothingGivenMeansDefaults) {
  const HostOptions options = ParseOk({});
  EXPECT_FALSE(options.headless);
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
  EXPECT_EQ(options.tracePath, "");
  EXPECT_TRUE(options.shots.empty());
  EXPECT_EQ(options.shotScale, 1);
  EXPECT_FALSE(options.until.has_value());
  EXPECT_TRUE(options.keys.empty());
  // Whether a time was given is a flag of its own, because a time of 0 is a valid one, midnight.
  EXPECT_FALSE(options.timeOfDayGiven);
  EXPECT_EQ(options.machine, nullptr);
  EXPECT_EQ(options.commandTail, "");
}

// The first word that does not begin with two dashes ends the options. It and all words after it
// are joined by single spaces, even words that look like options. A single dash does not make an
// option, so "-x" starts the tail; an empty word does too, which is why "" and "b" give " b".
// Spaces inside a word are kept.
TEST(HostOptionsTest, FirstPlainWordStartsTheCommandTail) {
  const struct {
    std::vector<std::string> words;
    const char* tail;
    bool headless;
  } cases[] = {
      {{"WORD"}, "WORD", false},
      {{"--headless", "WORD"}, "WORD", true},
      {{"--headless", "WORD", "a", "b"}, "WORD a b", true},
      {{"WORD", "--headless"}, "WORD --headless", false},
      {{"word", "--trace", "x"}, "word --trace x", false},
      {{"-x", "--headless"}, "-x --headless", false},
      {{"", "b"}, " b", false},
      {{"--headless", "two  spaces"}, "two  spaces", true},
  };
  for (const auto& c : cases) {
    const HostOptions options = ParseOk(c.words);
    EXPECT_EQ(options.commandTail, c.tail);
    EXPECT_EQ(options.headless, c.headless) << c.tail;
    // In the case "word --trace x" the option stands after the first plain word, so it must stay
    // text and set no path.
    EXPECT_EQ(options.tracePath, "") << c.tail;
  }
}

// Runs the same options twice, first as "--name value" in two words, then as "--name=value" in
// one, and expects the same result from both.
TEST(HostOptionsTest, ValuesComeSeparateOrAfterEquals) {
  ScratchDir dir;
  for (const bool joined : {false, true}) {
    std::vector<std::string> words;
    // Adds one option in the form of the current pass; everything with a value goes through here.
    const auto add = [&](const std::string& name, const std::string& value) {
      if (joined) {
        words.push_back(name + "=" + value);
      } else {
        words.push_back(name);
        words.push_back(value);
      }
    };
    add("--trace", dir.Path("trace.jsonl"));
    add("--shot", "f100:" + dir.Path("a.png"));
    // The file name holds a colon of its own, so the split between moment and path must be at the
    // first colon, not the last.
    add("--shot", "cube#3:" + dir.Path("b:c.png"));
    add("--inspect-shot", "water+3s:" + dir.Path("v.png"));
    // Two entries separated by a comma: Esc two seconds into the cube scene, and A at one second,
    // held for half a second.
    add("--keys", "esc@cube+2s,A@1s~0.5");
    add("--time-of-day", "12:34:56.78");
    add("--machine", "sx-16");
    add("--video", dir.Path("clip.webp"));
    add("--clip-scale", "3");
    add("--until", "water+1.5s");
    add("--shot-scale", "4");
    // These take no value, so they are the same in both passes. WORD must come last, or the flags
    // after it would fall into the command tail.
    words.insert(words.end(), {"--headless", "--help", "--version", "WORD"});
    const HostOptions options = ParseOk(words);
    EXPECT_EQ(options.tracePath, dir.Path("trace.jsonl"));
    ASSERT_EQ(options.shots.size(), 2u);
    EXPECT_EQ(options.shots[0].when.kind, When::Kind::Frame);
    EXPECT_EQ(options.shots[0].when.frame, 100u);
    EXPECT_EQ(options.shots[0].path, dir.Path("a.png"));
    EXPECT_EQ(options.shots[1].when.kind, When::Kind::SceneIteration);
    EXPECT_EQ(options.shots[1].path, dir.Path("b:c.png"));  // split at the first colon
    EXPECT_EQ(options.shots[1].text, "cube#3:" + dir.Path("b:c.png"));
    ASSERT_EQ(options.inspectShots.size(), 1u);
    EXPECT_EQ(options.inspectShots[0].when.kind, When::Kind::SceneTime);
    EXPECT_EQ(options.inspectShots[0].when.scene, "water");
    EXPECT_EQ(options.inspectShots[0].path, dir.Path("v.png"));
    ASSERT_EQ(options.keys.size(), 2u);
    // 0x01 is the PC keyboard's scan code for Esc.
    EXPECT_EQ(options.keys[0].key.code, 0x01);
    // The "~0.5" is a hold in seconds, stored as 500,000,000 nanoseconds.
    EXPECT_EQ(options.keys[1].holdNs, 500'000'000u);
    EXPECT_TRUE(options.timeOfDayGiven);
    // 12:34:56.78 comes to 4,529,678 hundredths.
    EXPECT_EQ(options.timeOfDayCs, ((12u * 60 + 34) * 60 + 56) * 100 + 78);
    // The option holds a pointer to the profile's entry in the table, so pointers are compared,
    // not names.
    EXPECT_EQ(options.machine, FindMachineProfile("sx-16"));
    EXPECT_EQ(options.videoPath, dir.Path("clip.webp"));
    EXPECT_EQ(options.clipScale, 3);
    ASSERT_TRUE(options.until.has_value());
    EXPECT_EQ(options.until->kind, When::Kind::SceneTime);
    EXPECT_EQ(options.until->scene, "water");
    EXPECT_EQ(options.until->ns, 1'500'000'000u);
    EXPECT_EQ(options.untilText, "water+1.5s");
    EXPECT_EQ(options.shotScale, 4);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(options.version);
    EXPECT_EQ(options.commandTail, "WORD");
  }
}

// The last valid time, 23:59:59.99, is 8,639,999, one below a full day; 24:00:00.00 is refused
// rather than wrapped to 0. Every field needs exactly two digits and its own separator.
TEST(HostOptionsTest, TimeOfDayInHundredthsSinceMidnight) {
  const std::pair<const char*, uint32_t> good[] = {
      {"00:00:00.00", 0}, {"00:00:00.01", 1}, {"00:00:01.00", 100}, {"00:01:00.00", 6000},
      {"01:00:00.00", 360000}, {"23:59:59.99", 8639999},
  };
  for (const auto& [text, cs] : good) {
    const HostOptions options = ParseOk({"--time-of-day", text});
    EXPECT_TRUE(options.timeOfDayGiven) << text;
    EXPECT_EQ(options.timeOfDayCs, cs) << text;
  }
  for (const char* bad : {"24:00:00.00", "12:60:00.00", "12:00:60.00", "1:00:00.00", "12:00:00",
                          "12:00:00.000", "12:00:00.0", "ab:cd:ef.gh", "12-00-00.00", "12:00:00,00",
                          "-1:00:00.00", ""}) {
    std::string error;
    EXPECT_FALSE(Parse({"--time-of-day", bad}, &error).has_value()) << bad;
    // The refused text is quoted as given, so an empty value shows as a pair of quotes.
    EXPECT_NE(error.find("bad --time-of-day \"" + std::string(bad) + "\""), std::string::npos) << error;
  }
}

TEST(HostOptionsTest, EveryMachineProfileCanBeChosen) {
  size_t count = 0;
  // The table ends with an entry whose name is null, and this loop relies on that to stop.
  for (const MachineProfile* profile = MachineProfiles; profile->name != nullptr; ++profile, ++count) {
    EXPECT_EQ(ParseOk({"--machine", profile->name}).machine, profile) << profile->name;
  }
  // An empty table would pass the loop without checking anything.
  EXPECT_GT(count, 0u);
  std::string error;
  EXPECT_FALSE(Parse({"--machine", "vax"}, &error).has_value());
  EXPECT_NE(error.find("unknown machine \"vax\""), std::string::npos) << error;
  // The refusal must list every profile by name, so one added to the table has to appear in the
  // message as well.
  for (const MachineProfile* profile = MachineProfiles; profile->name != nullptr; ++profile) {
    EXPECT_NE(error.find(profile->name), std::string::npos) << error;
  }
}

// Each case must fail with its expected part in the error, on one line, and leave no file behind.
TEST(HostOptionsTest, BadOptionsGiveOneLineNamingTheProblem) {
  ScratchDir dir;
  const std::string a = dir.Path("a.png");
  // Control characters from the input come back escaped, a newline as \x0a, which keeps the
  // message on one line. "./a.png" counts as the same output as "a.png", but "x/../a.png" is
  // unwritable because no directory x exists. An option given twice is refused even when both
  // values agree, as with sx-16; --shot may repeat as long as its files differ.
  const struct {
    std::vector<std::string> words;
    std::string errorPart;
  } cases[] = {
      {{"--foo"}, "unknown option --foo"},
      {{"--foo=1", "WORD"}, "unknown option --foo"},
      {{"--"}, "unknown option --"},
      {{"--Headless"}, "unknown option --Headless"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--trace"}, "--trace needs a value FILE"},
      {{"--shot"}, "--shot needs a value WHEN:FILE"},
      {{"--keys"}, "--keys needs a value SCRIPT"},
      {{"--time-of-day"}, "--time-of-day needs a value"},
      {{"--machine"}, "--machine needs a value"},
      {{"--trace="}, "--trace needs a file name"},
      {{"--trace", a, "--trace", dir.Path("b.json")}, "--trace given twice"},
      {{"--keys", "esc@0", "--keys", "a@1s"}, "--keys given twice"},
      {{"--machine", "sx-16", "--machine", "sx-16"}, "--machine given twice"},
      {{"--time-of-day", "01:00:00.00", "--time-of-day", "02:00:00.00"}, "--time-of-day given twice"},
      {{"--keys", "esc@0,q@soon"}, "entry \"q@soon\""},
      {{"--keys="}, "entry \"\""},
      {{"--keys", "q@1s\nrm"}, "entry \"q@1s\\x0arm\""},
      {{"--machine", "\x1b[31m"}, "unknown machine \"\\x1b[31m\""},
      {{"--shot", "f10"}, "bad --shot \"f10\": expected WHEN:FILE"},
      {{"--shot", "f10:"}, "expected WHEN:FILE"},
      {{"--shot", ":" + a}, "empty time"},
      {{"--shot", "0:" + a}, "before the start"},
      {{"--shot", "cube#0:" + a}, "bad iteration"},
      {{"--trace", dir.Path("missing/t.json")}, "cannot write " + dir.Path("missing/t.json")},
      {{"--shot", "f1:" + dir.Path("missing/s.png")}, "cannot write " + dir.Path("missing/s.png")},
      {{"--trace", dir.Path("")}, "cannot write"},
      {{"--trace", a, "--shot", "f1:" + a}, "two outputs write to " + a},
      {{"--shot", "f1:" + a, "--shot", "f2:" + dir.Path("./a.png")}, "two outputs write to"},
      {{"--shot", "f1:" + a, "--shot", "f2:" + dir.Path("x/../a.png")}, "cannot write"},
      {{"--video", dir.Path("c.gif"), "--fps", "30"}, "a clip keeps the show's clock"},
      {{"--video", dir.Path("v.mp4"), "--clip-scale", "2"}, "--clip-scale needs --video with a .gif"},
      {{"--video", dir.Path("v.mp4"), "--video-look", "blur"}, "bad --video-look \"blur\": expected sharp or crt"},
      {{"--video-look", "crt"}, "--video-look crt is for an H.264 video"},
      {{"--video", dir.Path("c.gif"), "--video-look", "crt"}, "--video-look crt is for an H.264 video"},
      {{"--video", dir.Path("m.mkv"), "--lossless", "--video-look", "crt"}, "--video-look crt is for an H.264 video"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.words, &error).has_value()) << c.errorPart;
    // Only a part of the message is compared, so the wording around it may change.
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << "expected " << c.errorPart << ", got " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // Many cases name a writable file next to the mistake; testing whether it can be written must
  // not leave it there.
  EXPECT_TRUE(dir.Names().empty());
}

TEST(HostOptionsTest, TheLosslessMasterAndAConstantRate) {
  ScratchDir dir;
  const HostOptions options = ParseOk({"--video", dir.Path("show.mkv"), "--fps", "240", "--lossless", "PLAY"});
  EXPECT_EQ(options.videoPath, dir.Path("show.mkv"));
  EXPECT_EQ(options.videoFps, 240);
  EXPECT_TRUE(options.lossless);
  EXPECT_FALSE(ParseOk({"PLAY"}).lossless);
  // A rate of 0 means that no --fps was given.
  EXPECT_EQ(ParseOk({"PLAY"}).videoFps, 0);
  EXPECT_EQ(ParseOk({"--video", dir.Path("show.mp4"), "--video-look", "crt", "PLAY"}).videoLook, PictureLook::Crt);
  // The .mkv name alone changes nothing about the look, which stays at its default, Sharp.
  EXPECT_EQ(ParseOk({"--video", dir.Path("show.mkv"), "PLAY"}).videoLook, PictureLook::Sharp);
}

TEST(HostOptionsTest, SameFileThroughAnotherDirectoryNameIsADuplicate) {
  ScratchDir dir;
  // The directory must exist: a path through a missing one is refused as unwritable before it
  // could count as a duplicate.
  std::filesystem::create_directory(dir.Path("sub"));
  std::string error;
  // Both paths lead to sub/t though their texts differ, so comparing the strings would miss the
  // clash.
  EXPECT_FALSE(Parse({"--trace", dir.Path("sub/t"), "--shot", "f1:" + dir.Path("sub/../sub/t")}, &error));
  EXPECT_NE(error.find("two outputs"), std::string::npos) << error;
  // The counterpart: the same file name in two directories, and two names in one directory, are
  // separate outputs and must be accepted.
  const HostOptions distinct =
      ParseOk({"--trace", dir.Path("sub/t"), "--shot", "f1:" + dir.Path("t"), "--shot", "f2:" + dir.Path("sub/u")});
  EXPECT_EQ(distinct.shots.size(), 2u);
}

// The manual page is made from the help, so the help keeps the shape its generator reads.
TEST(HostOptionsTest, HelpHasAUsageLineAParagraphAndSectionsOfRows) {
  const std::string help = HostHelpText("unchained");
  EXPECT_TRUE(help.ends_with("\n"));
  std::istringstream lines(help);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_TRUE(line.starts_with("usage: unchained ")) << line;
  // The second line has to be the paragraph, so it may not be blank, indented or a section title.
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_FALSE(line.empty() || line.starts_with(" ") || line.ends_with(":")) << "no paragraph: " << line;
  std::vector<std::string> sections;
  std::vector<std::string> options;
  std::vector<std::string> windowKeys;
  // Set by a blank line and cleared by the next line with text, which must then be a section title
  // ending in a colon. Several blank lines in a row count as one.
  bool blank = false;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      blank = true;
      continue;
    }
    if (blank) {
      EXPECT_TRUE(line.ends_with(":")) << "a section without a title: " << line;
      sections.push_back(line);
      blank = false;
      continue;
    }
    // Rows are indented by two spaces; other lines inside a section are passed over.
    if (!line.starts_with("  ")) continue;
    // The term ends at the first double space after the indent, so the search starts at column 2.
    // A term may hold single spaces but not two together.
    const size_t gap = line.find("  ", 2);
    ASSERT_NE(gap, std::string::npos) << "a row without its text: " << line;
    const std::string term = line.substr(2, gap - 2);
    // Cuts the value's placeholder off at the first space, so a row for "--trace FILE" gives
    // "--trace". With no space the whole term is kept.
    if (sections.back() == "Options:") options.push_back(term.substr(0, term.find(' ')));
    if (sections.back() == "Keys in the window:") windowKeys.push_back(term);
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"Options:", "Key scripts:", "Moments:", "Keys in the window:", "Exit status:"}));
  // Names and order are both compared, so an option added to the help, or moved in it, needs the
  // same change here.
  EXPECT_EQ(options, (std::vector<std::string>{"--headless", "--trace", "--video", "--clip-scale", "--lossless", "--video-look", "--fps", "--shot", "--shot-scale", "--until", "--inspect-shot", "--inspect", "--keys", "--time-of-day", "--machine", "--no-shortcuts",
                                               "--scale", "--fullscreen", "--filter", "--look", "--present", "--aspect", "--from", "--at", "--paused", "--save-keys",
                                               "--help", "--version"}));
  std::vector<std::string> hotkeys;
  // The expected keys come from the window's own table, in its order, so the two lists cannot
  // drift apart unnoticed.
  for (const HotkeyRow& row : Hotkeys()) hotkeys.emplace_back(row.keys);
  EXPECT_EQ(windowKeys, hotkeys) << "the window's own help, as --help gives it";
  EXPECT_NE(help.find("launch word, PLAY."), std::string::npos) << help;
  EXPECT_TRUE(HostVersionText().starts_with("unchained ")) << HostVersionText();
  // The text must be longer than the name, a space and a newline, so an empty version number
  // fails.
  EXPECT_GT(HostVersionText().size(), std::string("unchained \n").size());
}

}  // namespace

namespace {

// The prefix has 128 bytes for the tail: a count byte, the text and a closing carriage return.
// With the space DOS puts in front, 125 characters just fit. PLAY, a space and 120 letters make
// 125; one letter more is refused.
TEST(HostOptionsTest, CommandTailMustFitTheProgramSegmentPrefix) {
  std::string error;
  EXPECT_TRUE(Parse({"PLAY", std::string(120, 'x')}, &error).has_value()) << error;  // 125 characters
  EXPECT_FALSE(Parse({"PLAY", std::string(121, 'x')}, &error).has_value());
  EXPECT_NE(error.find("longer than DOS allows"), std::string::npos) << error;
}

}  // namespace

namespace {

// Covers the options of the interactive window, each with an accepted value, and the defaults of
// several of them.
TEST(HostOptionsTest, WindowOptions) {
  const HostOptions options =
      ParseOk({"--scale", "2", "--fullscreen", "--filter", "nearest", "--aspect", "square", "--from", "cube", "PLAY"});
  EXPECT_EQ(options.scale, 2);
  EXPECT_EQ(options.aspect, PictureAspect::Square);
  // "4:3" and no option at all both mean Monitor; "square" is the one that departs from the
  // default.
  EXPECT_EQ(ParseOk({"--aspect", "4:3", "PLAY"}).aspect, PictureAspect::Monitor);
  EXPECT_EQ(ParseOk({"PLAY"}).aspect, PictureAspect::Monitor);
  EXPECT_FALSE(options.inspect);
  EXPECT_TRUE(ParseOk({"--inspect", "PLAY"}).inspect);
  EXPECT_EQ(ParseOk({"--look", "crt", "PLAY"}).look, PictureLook::Crt);
  EXPECT_EQ(ParseOk({"--look=sharp", "PLAY"}).look, PictureLook::Sharp);
  EXPECT_EQ(ParseOk({"PLAY"}).look, PictureLook::Sharp);
  for (const auto& [value, how] : {std::pair{"exact", Presentation::Exact}, std::pair{"nearest", Presentation::Nearest},
                                   std::pair{"blend", Presentation::Blend}}) {
    EXPECT_EQ(ParseOk({"--present", value, "PLAY"}).present, how) << value;
  }
  // Left empty rather than set to one of the three values, so the window can tell no choice from a
  // choice.
  EXPECT_FALSE(ParseOk({"PLAY"}).present.has_value()) << "the window chooses";
  EXPECT_TRUE(options.fullscreen);
  EXPECT_TRUE(options.nearestFilter);
  EXPECT_EQ(options.fromScene, "cube");
  EXPECT_EQ(ParseOk({"PLAY"}).scale, 3);
  const HostOptions at = ParseOk({"--at", "cube#10", "--paused", "--save-keys", "session.keys", "PLAY"});
  // The assertion stops the test here, since the next lines dereference the optional.
  ASSERT_TRUE(at.at.has_value());
  EXPECT_EQ(at.at->kind, When::Kind::SceneIteration);
  EXPECT_EQ(at.at->iteration, 10u);
  EXPECT_EQ(at.atText, "cube#10");
  EXPECT_TRUE(at.paused);
  EXPECT_EQ(at.saveKeysPath, "session.keys");
  EXPECT_FALSE(ParseOk({"PLAY"}).at.has_value());
  std::string error;
  // Scales of 0 and 9 are out of range and x is no number. An empty value is refused, and so is
  // "Blend", as the names are case-sensitive. "intro" is not accepted as a scene to start from.
  for (const char* bad : {"--scale=0", "--scale=9", "--scale=x", "--filter=blur", "--look=blur", "--look=", "--present=mix", "--present=", "--present=Blend", "--aspect=16:9", "--aspect=", "--from=intro"}) {
    EXPECT_FALSE(Parse({bad, "PLAY"}, &error).has_value()) << bad;
    // Cuts the word at its equals sign, so for "--scale=0" the error must contain "--scale".
    EXPECT_NE(error.find(std::string(bad).substr(0, std::string(bad).find('='))), std::string::npos) << error;
  }
}

}  // namespace
