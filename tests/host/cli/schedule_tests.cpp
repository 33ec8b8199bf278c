// Key scripts and shots reach the show at the moments they name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/options.h"
#include "host/cli/when.h"
#include "host/headless/headless_host.h"
#include "platform/pc.h"
#include "scratch_dir.h"
#include "shell/keyboard_filter.h"
#include "video/video_modes.h"

namespace {

struct KeySeen {
  uint32_t iteration;
  uint16_t key;
};
std::vector<KeySeen> seen;

// A scene of 100 iterations that reads keys, behind the keyboard filter.
void KeyReadingScene() {
  InstallKeyboardFilter();
  SetMode320x200();
  TraceScene("cube");
  for (uint32_t i = 1; i <= 100; ++i) {
    TraceSceneFrame(i);
    ShowPage(static_cast<uint16_t>(i % 2 ? 16000 : 0));
    while (BiosKeyWaiting()) seen.push_back({i, BiosReadKey()});
  }
}

std::vector<KeySeen> RunWithKeys(const std::string& script) {
  std::string error;
  std::optional<std::vector<KeyScriptEntry>> keys = ParseKeyScript(script, &error);
  EXPECT_TRUE(keys.has_value()) << error;
  HostOptions options;
  options.keys = *keys;
  HeadlessHost host(options);
  MachineConfig config;
  config.host = &host;
  seen.clear();
  VideoStartup();
  const int exitCode = RunProgram(config, KeyReadingScene);
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  return seen;
}

TEST(Schedule, KeysArriveAtTheirMoments) {
  const struct {
    const char* script;
    uint32_t iteration;  // the iteration whose key step reads Esc
  } cases[] = {
      {"esc@0", 1},           // typed ahead, waiting before the filter was installed
      {"esc@cube#10", 10},
      {"esc@cube+0.1s", 7},   // the scene starts after the mode set; 0.1 s is 7 frames on
      {"a@0,esc@cube#3", 1},  // a typed-ahead letter is read too
  };
  for (const auto& c : cases) {
    const std::vector<KeySeen> keys = RunWithKeys(c.script);
    ASSERT_FALSE(keys.empty()) << c.script;
    EXPECT_EQ(keys.front().iteration, c.iteration) << c.script;
    EXPECT_EQ(keys.back().key, 0x011B) << c.script;
  }
}

TEST(Schedule, OnlyEscPassesTheFilterAndHoldsRepeat) {
  std::vector<KeySeen> keys = RunWithKeys("a@cube#2,A@cube#3,5@cube#4,space@cube#5");
  EXPECT_TRUE(keys.empty());
  keys = RunWithKeys("esc@cube#2~0.7s");  // 500 ms delay, then 91.74 ms apart: 3 repeats
  EXPECT_EQ(keys.size(), 4u);
}

TEST(Schedule, ShotsTakeTheFirstFrameAfterTheirMoment) {
  ScratchDir dir;
  HostOptions options;
  std::string error;
  for (const char* when : {"cube#5", "f3"}) {
    ShotRequest shot;
    shot.when = *ParseWhen(when, &error);
    shot.path = dir.Path(std::string(when) + ".png");
    shot.text = when;
    options.shots.push_back(shot);
  }
  options.tracePath = dir.Path("t.jsonl");
  HeadlessHost host(options);
  ASSERT_TRUE(host.Open(&error)) << error;
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  ASSERT_TRUE(host.Finish(RunProgram(config, KeyReadingScene), &error)) << error;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"cube#5.png", "f3.png", "t.jsonl"}));
}

}  // namespace
