// The program as a user runs it headless: arguments, exit codes, standard streams and
// the files it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless_host.h"
#include "host/options.h"
#include "platform/pc.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "video/video_modes.h"

namespace {

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};


// Runs the built binary through the shell from inside dir. The arguments are pasted in unquoted,
// so the shell splits them, and a case that needs quoting brings its own single quotes.
Result RunUnchained(const ScratchDir& dir, const std::string& arguments) {
  const std::string out = dir.Path("stdout");
  const std::string err = dir.Path("stderr");
  const std::string command = "cd '" + dir.Path("") + "' && '" UNCHAINED_BINARY "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(WithDeadline(command).c_str());
  Result r;
  // WEXITSTATUS gives 0-255, so -1 for anything but a normal exit can match no expected code.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  // The captured streams lived in the scratch directory; they go now so that dir.Names() lists
  // just what the program itself left.
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

// The launch word must be exactly PLAY: lower case and a longer word both give exit code 1, while
// further words after it do no harm.
TEST(Headless, GuardMessageAndExitCodes) {
  ScratchDir dir;
  const Result bare = RunUnchained(dir, "");
  EXPECT_EQ(bare.exitCode, 1);
  EXPECT_EQ(bare.out, "Run RUN_ME for watching the demo..\n");
  EXPECT_EQ(RunUnchained(dir, "play").exitCode, 1);
  EXPECT_EQ(RunUnchained(dir, "--headless PLAYING").exitCode, 1);
  const Result show = RunUnchained(dir, "--headless PLAY and more");
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.out, "");
  EXPECT_NE(show.err.find("display frames"), std::string::npos) << show.err;
}

// Several cases pair the bad option with a valid --trace, so a trace file opened before the
// refusal and left behind would show up in dir.Names().
TEST(Headless, BadInputIsOneLineExitTwoAndNoFile) {
  ScratchDir dir;
  const char* cases[] = {
      "--bogus PLAY",
      "--keys 'zz@1s' --trace t.jsonl PLAY",
      "--trace t.jsonl --shot 'f1:missing/x.png' PLAY",
      "--trace t.jsonl --shot 'f99999:x.png' PLAY",  // a frame the show never reaches
      "--machine vax --trace t.jsonl PLAY",
      "--time-of-day 25:00:00.00 --trace t.jsonl PLAY",
      "--video show.avi PLAY",
  };
  for (const char* arguments : cases) {
    const Result r = RunUnchained(dir, arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << arguments << ": " << r.err;
    EXPECT_EQ(dir.Names(), std::set<std::string>{}) << arguments;
  }
}

TEST(Headless, TraceEndsWithTheExitAndTheConsoleState) {
  ScratchDir dir;
  ASSERT_EQ(RunUnchained(dir, "--trace t.jsonl PLAY").exitCode, 0);
  const std::string trace = ReadFile(dir.Path("t.jsonl"));
  EXPECT_NE(trace.find("{\"end\":true,\"exit_code\":0,\"cursor_row\":"), std::string::npos) << trace.substr(0, 200);
  ASSERT_EQ(RunUnchained(dir, "--trace u.jsonl PLAY").exitCode, 0);
  // Same arguments, same bytes: nothing in a trace may depend on the real clock or on the run.
  EXPECT_EQ(trace, ReadFile(dir.Path("u.jsonl")));
  // Without the launch word the program stops with 1, yet the trace must still be finished with
  // its end record.
  ASSERT_EQ(RunUnchained(dir, "--trace g.jsonl").exitCode, 1);
  EXPECT_NE(ReadFile(dir.Path("g.jsonl")).find("\"exit_code\":1,\"cursor_row\":1,\"cursor_col\":0,\"text_attr\":7}"), std::string::npos);
}

// A short program of frames, logged by the real headless host.
void FlipTwentyFrames() {
  TraceScene("cube");
  SetMode320x200();
  // Counting from 1 makes the first flip go to 16000, and leaves scene frame 0 to mean outside the
  // loop.
  for (uint32_t i = 1; i <= 20; ++i) {
    TraceSceneFrame(i);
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
  // The row table and draw page are globals shared by the tests in this process, so they are set
  // up afresh before each program.
  VideoStartup();
  // RunProgram is evaluated as an argument, so the program has ended before Finish is entered with
  // its result.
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
  ASSERT_GT(lines.size(), 20u);
  // The DAC field is 1,536 hex digits: 768 palette bytes at two digits each.
  const std::regex frameLine(
      "\\{\"frame\":(\\d+),\"t_us\":(\\d+),\"scene\":\"(\\w+)\",\"scene_frame\":(\\d+),\"mode\":\"(\\d+x\\d+)\","
      "\"start\":(\\d+),\"line_compare\":(\\d+),\"image\":\"[0-9a-f]{16}\",\"dac\":\"[0-9a-f]{1536}\"\\}");
  uint64_t lastUs = 0;
  int cubeFrames = 0;
  // The last line is the end record, which has another form, so the loop stops before it and the
  // check after the loop takes it.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, frameLine)) << lines[i].substr(0, 160);
    EXPECT_EQ(std::stoull(m[1]), i);
    const uint64_t us = std::stoull(m[2]);
    // The spacing holds only between two 320x200 frames; the previous line is searched as text
    // because its match is gone.
    if (m[5] == "320x200" && i > 0 && lines[i - 1].find("320x200") != std::string::npos) {
      EXPECT_NEAR(static_cast<double>(us - lastUs), 14268.0, 1.0);
    }
    lastUs = us;
    if (m[3] == "cube" && std::stoul(m[4]) > 0) ++cubeFrames;
  }
  // Of the 20 flips at least 19 must be logged under their scene and a non-zero frame number.
  EXPECT_GE(cubeFrames, 19);
  EXPECT_EQ(lines.back().rfind("{\"end\":true,\"exit_code\":0", 0), 0u);
}

// What ffprobe says of a video's stream and length.
std::string Probe(const std::string& path) {
  // This output format prints plain key=value lines, which the test finds by searching.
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
  // 960x720 has the 4:3 shape of a monitor: 320 pixels tripled, 200 rows stretched 3.6 times.
  EXPECT_NE(probe.find("width=960\nheight=720"), std::string::npos) << probe;
  EXPECT_NE(probe.find("nb_frames=" + std::to_string(host.Frames())), std::string::npos) << probe;
  // Nine is the length of "duration=", so stod starts at the number.
  const double duration = std::stod(probe.substr(probe.find("duration=") + 9));
  // The length is held against the emulated machine's clock, to within 50 ms, about three and a
  // half frames.
  EXPECT_NEAR(duration, static_cast<double>(MachineNowNs()) / 1e9, 0.05) << probe;
  EXPECT_EQ(dir.Names(), std::set<std::string>{"show.mp4"}) << "no temporary file left";
}

}  // namespace
