// The program as a user runs it headless: arguments, exit codes, standard streams and
// the files it writes.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process_support.h"
#include "host/cli/options.h"
#include "host/headless/frame_log.h"
#include "host/headless/headless_host.h"
#include "platform/pc.h"
#include "png_file_support.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "video/video_modes.h"

namespace {

// One finished run of the program. exitCode stays -1 when the process did not end by exiting, for
// example when a signal killed its shell.
struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};


// Runs the binary through the shell inside the scratch directory, so relative output names in the
// arguments land there. The arguments go in unquoted: a test must add its own quotes around
// anything the shell would interpret. Both streams are caught in files of the same directory,
// which are read and then removed, so that dir.Names() afterwards shows only what the program
// wrote.
Result RunUnchained(const ScratchDir& dir, const std::string& arguments) {
  const std::string out = dir.Path("stdout");
  const std::string err = dir.Path("stderr");
  const std::string command = "cd '" + dir.Path("") + "' && '" UNCHAINED_BINARY "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(WithDeadline(command).c_str());
  Result r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

TEST(Headless, GuardMessageAndExitCodes) {
  ScratchDir dir;
  // Refused: the guard's line and nothing else, not even the run's summary.
  for (const char* arguments : {"", "play", "--headless PLAYING", "--headless --trace refused.jsonl"}) {
    // The guard wants the word PLAY in capitals and on its own: "play" and "PLAYING" are refused,
    // while "PLAY and more" below passes.
    const Result refused = RunUnchained(dir, arguments);
    EXPECT_EQ(refused.exitCode, 1) << arguments;
    EXPECT_EQ(refused.out, "Run RUN_ME for watching the demo..\n") << arguments;
    EXPECT_EQ(refused.err, "") << arguments;
  }
  const Result show = RunUnchained(dir, "--headless PLAY and more");
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.out, "");
  EXPECT_NE(show.err.find("display frames"), std::string::npos) << show.err;
}

// Every bad option, value or key script: one line naming the problem, exit 2, and no file
// made or changed.
TEST(Headless, BadInputIsOneLineExitTwoAndNoFile) {
  ScratchDir dir;
  // Several cases name this file as an output. Its old text must survive, whether the run is
  // refused at once or fails after the show has played.
  dir.Write("kept.jsonl", "old");
  std::string manyKeys;
  for (int i = 0; i < 10000; ++i) manyKeys += "a@" + std::to_string(i) + ".001s,";
  // Longer than the 4096 bytes Linux allows for a path, so opening it must fail.
  const std::string longName(5000, 'n');
  // The arguments and a part of the message they must cause. Some problems show up only once the
  // show has played, such as a shot at f99999, so a trace or video already begun has to be thrown
  // away. Where two things are wrong the table fixes which is reported: "--video . --video c.gif"
  // complains of the bad name, not of the repetition.
  const std::pair<std::string, std::string> cases[] = {
      {"--bogus PLAY", "unknown option --bogus"},
      {"-- PLAY", "unknown option --"},
      {"--trace", "--trace needs a value"},
      {"--trace= PLAY", "--trace needs a file name"},
      {"--trace t.jsonl --trace u.jsonl PLAY", "--trace given twice"},
      {"--trace . PLAY", "it is a directory"},
      {"--trace missing/t.jsonl PLAY", "cannot write missing/t.jsonl"},
      {"--trace " + longName + " PLAY", "cannot write"},
      {"--trace /dev/full PLAY", "not a regular file"},
      {"--video show.avi PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--video show.GIF PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--video show.png PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--video= PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--video missing/clip.gif PLAY", "cannot write missing/clip.gif"},
      {"--video . --video c.gif PLAY", "bad --video \".\""},
      {"--video clip.webp --trace clip.webp PLAY", "two outputs write to clip.webp"},
      {"--clip-scale 2 PLAY", "--clip-scale needs --video with a .gif, .webp or .apng name"},
      {"--clip-scale 2 --video show.mp4 PLAY", "--clip-scale needs --video"},
      {"--clip-scale 9 --video clip.gif PLAY", "bad --clip-scale \"9\": expected 1 to 8"},
      {"--clip-scale 0 --video clip.apng PLAY", "bad --clip-scale \"0\""},
      {"--clip-scale= --video clip.apng PLAY", "bad --clip-scale \"\""},
      {"--clip-scale 2 --clip-scale 3 --video clip.gif PLAY", "--clip-scale given twice"},
      {"--shot f1 PLAY", "expected WHEN:FILE"},
      {"--shot f99999999999999999999999:x.png PLAY", "bad frame number"},
      {"--trace t.jsonl --shot 'f1:missing/x.png' PLAY", "cannot write missing/x.png"},
      {"--trace t.jsonl --shot 'f99999:x.png' PLAY", "shot f99999:x.png: the show never reached that moment"},
      {"--keys 'zz@1s' --trace t.jsonl PLAY", "unknown key \"zz\""},
      {"--keys 'a@soon' PLAY", "bad time \"soon\""},
      {"--keys 'a@-1s' PLAY", "is negative"},
      {"--keys 'a@1s~0' PLAY", "longer than 0 seconds"},
      {"--keys 'a@1s~x' PLAY", "bad seconds"},
      {"--keys 'a@99999999999999999999s' PLAY", "too large"},
      {"--keys 'a@cube#0' PLAY", "bad iteration"},
      {"--keys 'a@intro+1s' PLAY", "unknown scene \"intro\""},
      {"--keys a@1s,,b@2s PLAY", "empty entry"},
      {"--keys= PLAY", "empty entry"},
      {"--keys esc@1s --keys esc@2s PLAY", "--keys given twice"},
      {"--keys 'esc@cube#999999' --trace t.jsonl PLAY", "key esc@cube#999999: the show never reached that moment"},
      {"--keys 'esc@f99999999' --trace t.jsonl PLAY", "never reached that moment"},
      {"--keys '" + manyKeys + "q@never' PLAY", "entry \"q@never\""},
      {"--machine vax --trace t.jsonl PLAY", "unknown machine \"vax\""},
      {"--machine= PLAY", "unknown machine \"\""},
      {"--time-of-day 25:00:00.00 --trace t.jsonl PLAY", "bad --time-of-day"},
      {"--time-of-day 99999999999999999999 PLAY", "bad --time-of-day"},
      {"--scale 99999999999999999999 PLAY", "bad --scale"},
      {"--scale -1 PLAY", "bad --scale"},
      {"--filter= PLAY", "bad --filter"},
      {"--aspect wide --trace t.jsonl PLAY", "bad --aspect \"wide\""},
      {"--from nowhere PLAY", "bad --from"},
      {"--at cube+ --trace t.jsonl PLAY", "bad --at \"cube+\""},
      {"--at nowhere#3 --save-keys k.keys PLAY", "bad --at"},
      {"--at f10 --from cube --save-keys k.keys PLAY", "--at and --from both"},
      {"--save-keys missing/k.keys PLAY", "missing/k.keys"},
      {"--save-keys kept.jsonl --trace kept.jsonl PLAY", "two outputs write to kept.jsonl"},
      {"--headless=1 PLAY", "takes no value"},
      {"--headless PLAY " + std::string(130, 'x'), "longer than DOS allows"},
      {"--trace kept.jsonl --shot f1:kept.jsonl PLAY", "two outputs write to kept.jsonl"},
      {"--trace kept.jsonl --keys esc@cube#999999 PLAY", "never reached that moment"},
      {"--until 0 --trace t.jsonl PLAY", "bad --until \"0\": no frame is shown before the start"},
      {"--until soon PLAY", "bad --until \"soon\": bad time"},
      {"--until cube#0 PLAY", "bad iteration"},
      {"--until= PLAY", "bad --until \"\": empty time"},
      {"--until f1 --until f2 PLAY", "--until given twice"},
      {"--trace t.jsonl --video v.mp4 --until f99999999 PLAY", "--until f99999999: the show never reached that moment"},
      {"--trace t.jsonl --video v.mp4 --from water --until cube#10 PLAY", "--until cube#10 comes before --from water"},
      {"--trace t.jsonl --from water --until f100 PLAY", "--until f100 comes before --from water"},
      {"--trace t.jsonl --at cube+1s --until f100 PLAY", "--until f100 comes before --at cube+1s"},
      {"--trace t.jsonl --at f99999999 PLAY", "--at f99999999: the show never reached that moment"},
      {"--trace t.jsonl --video v.mp4 --until f100 --shot f101:x.png PLAY", "shot f101:x.png: comes after --until f100"},
      {"--trace t.jsonl --until 1s --shot cube#1:x.png PLAY", "shot cube#1:x.png: comes after --until 1s"},
      {"--shot-scale 0 --shot f1:x.png PLAY", "bad --shot-scale \"0\": expected 1 to 8"},
      {"--shot-scale 9 --shot f1:x.png PLAY", "bad --shot-scale \"9\""},
      {"--shot-scale 10 PLAY", "bad --shot-scale \"10\""},
      {"--shot-scale= PLAY", "bad --shot-scale \"\""},
      {"--inspect-shot f1 PLAY", "bad --inspect-shot \"f1\": expected WHEN:FILE"},
      {"--inspect-shot 0:x.png PLAY", "before the start"},
      {"--inspect-shot 'soon:x.png' PLAY", "bad --inspect-shot"},
      {"--inspect-shot 'f1:missing/x.png' PLAY", "cannot write missing/x.png"},
      {"--shot f1:x.png --inspect-shot f2:x.png PLAY", "two outputs write to x.png"},
      {"--inspect-shot 'f1:x.png' --inspect-shot 'f99999:y.png' PLAY", "inspector shot f99999:y.png: the show never reached that moment"},
  };
  for (const auto& [arguments, problem] : cases) {
    const Result r = RunUnchained(dir, arguments);
    // Cut short because the case with 10,000 keys would flood each failure message.
    const std::string shown = arguments.substr(0, 80);
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err.substr(0, 200);
    EXPECT_NE(r.err.find(problem), std::string::npos) << shown << ": expected " << problem << ", got " << r.err.substr(0, 200);
    // RunUnchained has already removed its two stream files, so another name here is something the
    // program left.
    EXPECT_EQ(dir.Names(), std::set<std::string>{"kept.jsonl"}) << shown;
    EXPECT_EQ(dir.Read("kept.jsonl"), "old") << shown;
  }
}

TEST(Headless, TenThousandKeysAreTypedAndTheShowKeepsItsLength) {
  ScratchDir dir;
  std::string keys;
  for (int i = 0; i < 10000; ++i) keys += std::string(i % 2 ? "q" : "Z") + "@" + std::to_string(i / 200) + "." + std::to_string(i % 200 / 2 + 100) + "s,";
  // Drops the last comma, since an empty entry is an error in --keys.
  keys.pop_back();
  const Result plain = RunUnchained(dir, "--headless --trace plain.jsonl PLAY");
  const Result typed = RunUnchained(dir, "--headless --keys '" + keys + "' --trace typed.jsonl PLAY");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(typed.exitCode, 0) << typed.err;
  // Only the number of lines is compared; both logs end with one end line, so equal counts mean
  // equal numbers of frames.
  EXPECT_EQ(Lines(dir.Read("typed.jsonl")).size(), Lines(dir.Read("plain.jsonl")).size()) << "as many frames as without keys";
}

// A disk that fills while the show runs: the error names the file, and nothing is left.
TEST(Headless, AFullDiskEndsWithAnErrorAndNoPartialFile) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path("small"));
  // Mounting needs rights that an ordinary user or a container may lack, so a failure here skips
  // the test.
  if (std::system(WithDeadline("mount -t tmpfs -o size=64k tmpfs '" + dir.Path("small") + "' 2>/dev/null", 60).c_str()) != 0) {
    GTEST_SKIP() << "no small file system can be mounted here";
  }
  // The DAC text alone takes 1536 bytes a line, so 43 lines are already more than the 64 KiB the
  // file system holds. The trace therefore runs out of room during the show, and the error must
  // name it and not the shot.
  const Result r = RunUnchained(dir, "--trace small/t.jsonl --shot f100:small/s.png PLAY");
  // Looked at before umount: afterwards the path shows the bare directory beneath, which is empty
  // whatever the program left.
  const bool empty = std::filesystem::is_empty(dir.Path("small"));
  // Unmounted before the other checks, and with EXPECT in place of ASSERT, so a failed run does
  // not leave the file system mounted under the scratch directory.
  EXPECT_EQ(std::system(WithDeadline("umount '" + dir.Path("small") + "'", 60).c_str()), 0);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "unchained: cannot write small/t.jsonl: No space left on device\n");
  EXPECT_TRUE(empty) << "no partial or temporary file";
}

// SIGINT, SIGTERM and SIGHUP at a moment of the run: the exit chain runs, the exit code is
// 128 + the signal, and no output is left, an older file of the same name kept as it was.
TEST(Headless, StopSignalsEndTheRunWithTheirCodesAndLeaveNoOutput) {
  ScratchDir dir;
  // The delay is random so that repeated test runs hit different moments of the show. It is
  // printed on failure, as the seed is not kept.
  std::mt19937 random(std::random_device{}());
  const std::pair<const char*, const char*> outputs[] = {
      {"--trace", "out.jsonl"}, {"--video", "out.mp4"}, {"--video", "out.gif"}, {"--video", "out.webp"}, {"--video", "out.apng"}};
  for (const auto& [output, name] : outputs) {
    dir.Write(name, "old");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      ChildProcess show = ChildProcess::Exec({UNCHAINED_BINARY, "--headless", output, name, "PLAY"}, dir.Path(""));
      // The output is open once its temporary file is there.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      // The old file counts as one name, so a second one means the output has been opened. The
      // loop also ends if the program exits early or the deadline passes, and the ASSERT on Signal
      // then reports a run that is already over.
      while (dir.Names().size() < 2 && !show.Ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const int delayMs = std::uniform_int_distribution<int>(0, 100)(random);
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      ASSERT_TRUE(show.Signal(signal)) << name << ": the run ended before the signal";
      // A shell reports death by a signal with the same numbers: 130 for SIGINT, 143 for SIGTERM
      // and 129 for SIGHUP.
      EXPECT_EQ(show.Wait(120000), 128 + signal) << name << " signal " << signal << " after " << delayMs << " ms";
      EXPECT_EQ(dir.Names(), std::set<std::string>{name}) << name;
      EXPECT_EQ(dir.Read(name), "old") << name;
    }
    // Without this, the next output would start with two names in the directory, and the wait
    // above would end before its temporary file exists.
    std::filesystem::remove(dir.Path(name));
  }
}

TEST(Headless, TraceEndsWithTheExitAndTheConsoleState) {
  ScratchDir dir;
  ASSERT_EQ(RunUnchained(dir, "--trace t.jsonl PLAY").exitCode, 0);
  const std::string trace = ReadFile(dir.Path("t.jsonl"));
  EXPECT_NE(trace.find("{\"end\":true,\"exit_code\":0,\"cursor_row\":"), std::string::npos) << trace.substr(0, 200);
  // A second run must give the same bytes, so nothing in the log may depend on the real clock or
  // on the output's name.
  ASSERT_EQ(RunUnchained(dir, "--trace u.jsonl PLAY").exitCode, 0);
  EXPECT_EQ(trace, ReadFile(dir.Path("u.jsonl")));
  // Without PLAY the guard refuses the run, yet the trace is still written. Its line of text
  // leaves the cursor at the start of row 1. The brace right after text_attr shows that no from or
  // until key follows.
  ASSERT_EQ(RunUnchained(dir, "--trace g.jsonl").exitCode, 1);
  EXPECT_NE(ReadFile(dir.Path("g.jsonl")).find("\"exit_code\":1,\"cursor_row\":1,\"cursor_col\":0,\"text_attr\":7}"), std::string::npos);
}

// A short program of frames, logged by the real headless host.
void FlipTwentyFrames() {
  TraceScene("cube");
  SetMode320x200();
  // Scene frames count from 1 here, because 0 stands for no frame: it is set again after the loop,
  // and the log test below counts only numbers above 0.
  for (uint32_t i = 1; i <= 20; ++i) {
    TraceSceneFrame(i);
    // Alternates between two start addresses, 16000 for odd frames and 0 for even ones.
    ShowPage(static_cast<uint16_t>(i % 2 ? 16000 : 0));
  }
  TraceSceneFrame(0);
  TraceScene("shell");
}

// Runs program under the real headless host: empty if all went well, else what failed.
std::string RunUnderHost(HeadlessHost& host, void (*program)()) {
  std::string error;
  if (!host.Open(&error)) return error;
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  if (!host.Finish(RunProgram(config, program), &error)) return error;
  return "";
}

TEST(Headless, FrameLogLinesCarryEveryKey) {
  ScratchDir dir;
  HostOptions options;
  options.tracePath = dir.Path("t.jsonl");
  HeadlessHost host(options);
  ASSERT_EQ(RunUnderHost(host, FlipTwentyFrames), "");

  const std::vector<std::string> lines = Lines(ReadFile(options.tracePath));
  // Twenty flips need at least twenty frame lines, and the end line comes on top.
  ASSERT_GT(lines.size(), 20u);
  // Matched against the whole line, so a missing, renamed, reordered or additional key fails. The
  // image is a 64-bit hash in 16 digits, the DAC 768 bytes in 1536.
  const std::regex frameLine(
      "\\{\"frame\":(\\d+),\"t_us\":(\\d+),\"scene\":\"(\\w+)\",\"scene_frame\":(\\d+),\"mode\":\"(\\d+x\\d+)\","
      "\"start\":(\\d+),\"line_compare\":(\\d+),\"image\":\"[0-9a-f]{16}\",\"dac\":\"[0-9a-f]{1536}\"\\}");
  uint64_t lastUs = 0;
  int cubeFrames = 0;
  // Stops before the last line, which is the end line and has other keys.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, frameLine)) << lines[i].substr(0, 160);
    EXPECT_EQ(std::stoull(m[1]), i);
    const uint64_t us = std::stoull(m[2]);
    // The step is checked only between two neighbouring frames of the 320x200 mode, as another
    // mode may have another frame time. The tolerance of 1 is needed because t_us is cut to whole
    // microseconds, which can shift a difference by one.
    if (m[5] == "320x200" && i > 0 && lines[i - 1].find("320x200") != std::string::npos) {
      EXPECT_NEAR(static_cast<double>(us - lastUs), 14268.0, 1.0);
    }
    lastUs = us;
    if (m[3] == "cube" && std::stoul(m[4]) > 0) ++cubeFrames;
  }
  // Leaves room for one of the twenty numbered frames to go without a line of its own.
  EXPECT_GE(cubeFrames, 19);
  EXPECT_EQ(lines.back().rfind("{\"end\":true,\"exit_code\":0", 0), 0u);
}

// What ffprobe says of a video's stream and length.
std::string Probe(const std::string& path) {
  return CommandOutput("ffprobe -v error -show_entries stream=codec_name,width,height,nb_frames:format=duration "
                       "-of default=noprint_wrappers=1 '" + path + "'");
}

TEST(Headless, VideoHoldsEveryFrameAtItsTime) {
  ScratchDir dir;
  HostOptions options;
  options.videoPath = dir.Path("show.mp4");
  HeadlessHost host(options);
  ASSERT_EQ(RunUnderHost(host, FlipTwentyFrames), "");
  const std::string probe = Probe(options.videoPath);
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  EXPECT_NE(probe.find("width=960\nheight=720"), std::string::npos) << probe;
  // The host's own count is the reference, so a frame dropped or doubled by the encoder shows up
  // here.
  EXPECT_NE(probe.find("nb_frames=" + std::to_string(host.Frames())), std::string::npos) << probe;
  // Skips the nine characters of "duration=" and lets stod stop at the end of the line.
  const double duration = std::stod(probe.substr(probe.find("duration=") + 9));
  // The machine's clock still holds the moment the program ended, so the video must last as long
  // as the simulated run, to within 50 ms.
  EXPECT_NEAR(duration, static_cast<double>(MachineNowNs()) / 1e9, 0.05) << probe;
  EXPECT_EQ(dir.Names(), std::set<std::string>{"show.mp4"}) << "no temporary file left";
}

// The first line of a frame log that matches, or lines.size().
size_t FirstLine(const std::vector<std::string>& lines, const std::function<bool(const std::string&)>& matches) {
  return static_cast<size_t>(std::find_if(lines.begin(), lines.end(), matches) - lines.begin());
}

// Sixteen digits with leading zeros, as in the log's image field, so the two can be compared as
// text.
std::string HexOf(uint64_t value) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
  return hex;
}

// --until ends the outputs with the frame that a shot at the same moment takes, and the log
// up to there is the whole run's; keys after it are simply never typed.
TEST(Headless, UntilEndsTheRunWithTheFrameAShotThereTakes) {
  ScratchDir dir;
  ASSERT_EQ(RunUnchained(dir, "--headless --trace full.jsonl PLAY").exitCode, 0);
  const std::vector<std::string> full = Lines(ReadFile(dir.Path("full.jsonl")));
  // A time means the first frame shown at or after it. The search has to succeed before the end
  // line, which has no t_us for stoull to read.
  const size_t at12s5 = FirstLine(full, [](const std::string& l) { return std::stoull(LogField(l, "t_us")) >= 12'500'000; });
  const size_t cube10 = FirstLine(full, [](const std::string& l) {
    return LogField(l, "scene") == "cube" && LogField(l, "scene_frame") == "10";
  });
  const struct {
    std::string when;
    size_t last;  // SIZE_MAX: known from the shot alone
  } cases[] = {{"f1000", 1000}, {"12.5s", at12s5}, {"cube#10", cube10}, {"cube+2.5s", SIZE_MAX}, {"f0", 0}};
  for (const auto& c : cases) {
    // One moment serves for both the shot and the end of the run. The escape key lies beyond the
    // ends tested here, and must not cause the "never reached that moment" error that an
    // unreachable key gets in a full run.
    const Result r = RunUnchained(dir, "--headless --trace cut.jsonl --shot " + c.when + ":shot.png --keys esc@f19000 --until " +
                                           c.when + " PLAY");
    ASSERT_EQ(r.exitCode, 0) << c.when << ": " << r.err;
    const std::vector<std::string> cut = Lines(ReadFile(dir.Path("cut.jsonl")));
    ASSERT_GE(cut.size(), 2u) << c.when;
    // The last line is the end line, so the last frame is the one before it. Frames count from 0
    // and sit at the line of their own number: --until f0 gives two lines and last = 0. The check
    // above keeps the subtraction from wrapping round.
    const size_t last = cut.size() - 2;
    if (c.last != SIZE_MAX) {
      EXPECT_EQ(last, c.last) << c.when;
    }
    // Keeps the last compared line among the full run's frames, short of its end line, which must
    // differ.
    ASSERT_LT(last + 1, full.size()) << c.when;
    for (size_t i = 0; i <= last; ++i) ASSERT_EQ(cut[i], full[i]) << c.when << ": frame " << i;
    EXPECT_EQ(cut.back().rfind("{\"end\":true,\"exit_code\":0,", 0), 0u) << cut.back();
    EXPECT_EQ(LogField(cut.back(), "until"), c.when) << cut.back();
    EXPECT_EQ(LogField(cut.back(), "from"), "") << cut.back();
    const DecodedPng shot = ReadPng(dir.Path("shot.png"));
    ASSERT_TRUE(shot.ok) << c.when;
    // The log's image field is the hash of the picture's palette indices, and those are what the
    // decoded PNG holds. Equal hashes prove that the shot and the last logged frame are the same
    // picture.
    EXPECT_EQ(HexOf(Fnv1a64(shot.pixels)), LogField(cut[last], "image")) << c.when << ": the shot is the last frame";
    // The summary gives a count, not a number: ending at f1000 means 1001 display frames.
    EXPECT_NE(r.err.find(std::to_string(last + 1) + " display frames"), std::string::npos) << r.err;
  }
}

// The frames of a video, each with its time in seconds.
std::vector<double> VideoFrameTimes(const std::string& path) {
  std::vector<double> times;
  for (const std::string& line :
       Lines(CommandOutput("ffprobe -v error -select_streams v -show_entries frame=pts_time -of csv=p=0 '" + path + "'"))) {
    if (!line.empty()) times.push_back(std::stod(line));
  }
  return times;
}

// A video of a stretch holds its frames, from time 0 where it begins at a scene or a moment, and
// ends with the --until frame.
TEST(Headless, VideoOfAStretchHoldsItsFramesToTheUntilFrame) {
  ScratchDir dir;
  ASSERT_EQ(RunUnchained(dir, "--headless --trace full.jsonl PLAY").exitCode, 0);
  const std::vector<std::string> full = Lines(ReadFile(dir.Path("full.jsonl")));
  const size_t cubeFirst = FirstLine(full, [](const std::string& l) { return LogField(l, "scene") == "cube"; });
  const size_t cube10 = FirstLine(full, [](const std::string& l) {
    return LogField(l, "scene") == "cube" && LogField(l, "scene_frame") == "10";
  });
  // Checking cube10 covers cubeFirst as well: whatever line matches cube10 is also in the scene,
  // so the first cube frame cannot come later.
  ASSERT_LT(cube10, full.size());
  // first and last are frame numbers of the full run, both included. A start given with --at is
  // also recorded under the end line's "from" key.
  const struct {
    std::string range;
    size_t first;
    size_t last;
    std::string from;  // the end line's
  } cases[] = {{"--until f300", 0, 300, ""},
               {"--from cube --until cube#10", cubeFirst, cube10, "cube"},
               {"--at f5000 --until cube#10", 5000, cube10, "f5000"}};
  for (const auto& c : cases) {
    const Result r = RunUnchained(dir, "--headless --video cut.mp4 --trace cut.jsonl " + c.range + " PLAY");
    ASSERT_EQ(r.exitCode, 0) << c.range << ": " << r.err;
    const std::vector<std::string> cut = Lines(ReadFile(dir.Path("cut.jsonl")));
    // Both ends count and the end line adds one: f0 to f300 is 301 frames and 302 lines.
    ASSERT_EQ(cut.size(), c.last - c.first + 2) << c.range;
    // Cutting does not renumber the log: its first line keeps the frame number and time of the
    // whole run.
    EXPECT_EQ(cut.front(), full[c.first]) << c.range;
    EXPECT_EQ(LogField(cut.back(), "from"), c.from) << cut.back();
    const std::vector<double> times = VideoFrameTimes(dir.Path("cut.mp4"));
    ASSERT_EQ(times.size(), c.last - c.first + 1) << c.range;
    // The video's clock, unlike the log's, restarts at a stretch's first frame, so that frame's
    // t_us is subtracted. From the very beginning nothing is subtracted, and the frames keep the
    // show's own times.
    const double zeroUs = c.first == 0 ? 0.0 : std::stod(LogField(full[c.first], "t_us"));
    EXPECT_NEAR(times.front(), (std::stod(LogField(full[c.first], "t_us")) - zeroUs) / 1e6, 0.001) << c.range;
    EXPECT_NEAR(times.back(), (std::stod(LogField(full[c.last], "t_us")) - zeroUs) / 1e6, 0.001) << c.range;
  }
}

// --shot-scale writes the same palette picture, every pixel as an N x N square, at the same aspect.
TEST(Headless, ShotScaleEnlargesTheShotExactly) {
  ScratchDir dir;
  // The text shot rides along in this run to cover a second video mode. Scene frame 40 of dots
  // must come no later than f8000, since a shot after --until is an error; the limit only spares
  // playing the rest of the show.
  ASSERT_EQ(RunUnchained(dir, "--headless --shot dots#40:one.png --shot f1:text.png --until f8000 PLAY").exitCode, 0);
  ASSERT_EQ(RunUnchained(dir, "--headless --shot dots#40:three.png --shot-scale 3 --until f8000 PLAY").exitCode, 0);
  const DecodedPng one = ReadPng(dir.Path("one.png"));
  const DecodedPng three = ReadPng(dir.Path("three.png"));
  ASSERT_TRUE(one.ok && three.ok);
  ASSERT_EQ(one.width, 320u);
  ASSERT_EQ(one.height, 200u);
  EXPECT_EQ(one.physX * 6, one.physY * 5) << one.physX << ":" << one.physY;
  ASSERT_EQ(three.width, 960u);
  ASSERT_EQ(three.height, 600u);
  // Enlarging must keep palette indices and not turn them into RGB, or the pixel comparison below
  // would have no meaning.
  EXPECT_EQ(three.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(three.bitDepth, 8);
  EXPECT_EQ(three.physX * 6, three.physY * 5) << three.physX << ":" << three.physY;
  // Must hold before the loop, which indexes both palettes by the size of the first.
  ASSERT_EQ(three.palette.size(), one.palette.size());
  for (size_t i = 0; i < one.palette.size(); ++i) {
    ASSERT_EQ(three.palette[i].red, one.palette[i].red) << i;
    ASSERT_EQ(three.palette[i].green, one.palette[i].green) << i;
    ASSERT_EQ(three.palette[i].blue, one.palette[i].blue) << i;
  }
  // Dividing by 3 maps each enlarged pixel back to its source: x = 4, y = 7 comes from column 1 of
  // row 2, which is index 2 * 320 + 1 = 641. ASSERT stops at the first wrong pixel, where EXPECT
  // could report up to 576,000 of them.
  for (png_uint_32 y = 0; y < three.height; ++y) {
    for (png_uint_32 x = 0; x < three.width; ++x) {
      ASSERT_EQ(three.pixels[y * three.width + x], one.pixels[(y / 3) * one.width + x / 3]) << x << "," << y;
    }
  }
  const DecodedPng text = ReadPng(dir.Path("text.png"));
  ASSERT_TRUE(text.ok);
  EXPECT_EQ(text.width, 720u);
  EXPECT_EQ(text.physX * 27, text.physY * 20) << text.physX << ":" << text.physY;
}

}  // namespace
