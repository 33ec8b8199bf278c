// The wobbling picture and the cube scene run one after the other, as in the show: their
// frame-loop iterations, fades, hold and reaction to Esc, with the random commands known
// from the program's one deterministic sequence. Then the same seen in the headless frame log.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/cube/cube.h"
#include "scenes/cube/cube_scene.h"
#include "scenes/wobble/wobble.h"
#include "scratch_dir.h"
#include "shell/keyboard_filter.h"
#include "text_file_support.h"
#include "video/video_modes.h"

namespace {

using Colours = std::array<uint8_t, 768>;

constexpr uint64_t kMs = 1'000'000;

// The palette the cube fades to: four ramps of 64 with components 1-9 raised to 10.
Colours CubeColours() {
  Colours p{};
  for (int i = 0; i < 64; ++i) {
    const int ramps[4][3] = {{i, i, i}, {0, 0, i}, {i / 2, i, 0}, {0, i, 0}};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) p[(r * 64 + i) * 3 + c] = static_cast<uint8_t>(ramps[r][c] > 0 && ramps[r][c] < 10 ? 10 : ramps[r][c]);
    }
  }
  return p;
}

// The wobble picture's own palette, the 768 bytes after its stream, in 6 bits.
Colours WobbleColours() {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(WobblePictureData[WobblePictureDataSize - 768 + k] >> 2);
  return p;
}

// A palette after steps of a fade in from black, or of a fade out.
Colours Up(const Colours& target, int steps) {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(std::min<int>(target[k], steps));
  return p;
}
Colours Down(const Colours& from, int steps) {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(std::max<int>(from[k] - steps, 0));
  return p;
}
const Colours kBlack{};

// Whether the cube's key step in each iteration replaces the key by a random command, from
// the generator's seed when the scene starts: RandomBelow(5) is 0, then RandomBelow(6) follows.
std::vector<bool> Replaced(uint32_t seed, int iterations) {
  auto below = [&seed](uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((uint64_t{seed} * n) >> 32);
  };
  std::vector<bool> replaced(static_cast<size_t>(iterations) + 1, false);
  for (int i = 1; i <= iterations; ++i) {
    if (below(5) == 0) {
      below(6);
      replaced[i] = true;
    }
  }
  return replaced;
}

struct Iteration {
  uint32_t number = 0;
  uint64_t ns = 0;
  Colours dac{};
  bool keyWaiting = false;
};

// The headless host, noting the DAC and the keyboard buffer at the start of every iteration.
class IterationRecorder : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    Iteration it;
    it.number = iteration;
    it.ns = MachineNowNs();
    std::memcpy(it.dac.data(), Dac.colours, 768);
    it.keyWaiting = BiosKeyboardHasKey();
    scenes[std::string(MachineScene())].push_back(it);
  }
  std::map<std::string, std::vector<Iteration>> scenes;
};

void WobbleThenCube() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareWobble();
  PrepareCubeScene();
  SetMode320x200();
  TraceScene("wobble");
  WobbleScene();
  TraceScene("cube");
  CubeScene();
}

void CubeOnly() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareCubeScene();
  SetMode320x200();
  TraceScene("cube");
  CubeScene();
}

// The iterations of both scenes, each list ending with the 0 that closes the loop.
std::map<std::string, std::vector<Iteration>> RunScenes(void (*program)(), const std::string& script, uint32_t seed) {
  IterationRecorder host(OptionsWithKeys(script));
  CubeFadeInCount = 64;  // their values at program start
  CubeEndCount = 300;
  RunUnderHost(host, program, seed);
  return host.scenes;
}

// 1, 2, ... n, then 0.
void ExpectCounted(const std::vector<Iteration>& its, const char* scene) {
  ASSERT_GE(its.size(), 2u) << scene;
  for (size_t i = 0; i + 1 < its.size(); ++i) ASSERT_EQ(its[i].number, i + 1) << scene;
  EXPECT_EQ(its.back().number, 0u) << scene;
}

TEST(WobbleRun, FadesInOverSixtyFourFramesHoldsFiveSecondsAndFadesOut) {
  const auto scenes = RunScenes(WobbleThenCube, "", 0);
  const std::vector<Iteration>& w = scenes.at("wobble");
  ExpectCounted(w, "wobble");
  const int n = static_cast<int>(w.size()) - 1;  // WobbleFrame calls
  ASSERT_GT(n, 129);
  const Colours target = WobbleColours();
  auto at = [&w](int k) -> const Iteration& { return w[static_cast<size_t>(k - 1)]; };
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(at(k).dac, Up(target, k - 1)) << "fade-in frame " << k;
  for (int k = 65; k <= n - 63; ++k) EXPECT_EQ(at(k).dac, target) << "hold frame " << k;
  for (int j = 1; j < 64; ++j) EXPECT_EQ(at(n - 63 + j).dac, Down(target, j)) << "fade-out frame " << j;
  EXPECT_EQ(w.back().dac, kBlack);
  // The mark is taken just before frame 65; the clock moves in ticks of 5 or 6 hundredths.
  const uint64_t fadeIn = at(65).ns - at(1).ns;
  EXPECT_GE(fadeIn, 1000 * kMs);
  EXPECT_LE(fadeIn, 2500 * kMs);
  EXPECT_GE(at(n - 63).ns - at(65).ns, 4945 * kMs);
  EXPECT_LT(at(n - 64).ns - at(65).ns, 5056 * kMs);
  std::printf("wobble fade-in %.3f s of virtual time, %d frames in all\n", fadeIn / 1e9, n);
}

TEST(WobbleRun, EscWaitsForTheCubeWhichReadsItInItsFirstIteration) {
  const int plainFrames = static_cast<int>(RunScenes(WobbleThenCube, "", 0).at("wobble").size());
  // Seed 0 gives a random command in the cube's first iteration, seed 7 does not.
  const uint32_t seeds[] = {0, 7};
  EXPECT_NE(Replaced(seeds[0], 1)[1], Replaced(seeds[1], 1)[1]);
  for (const uint32_t seed : seeds) {
    const auto scenes = RunScenes(WobbleThenCube, "esc@wobble#10", seed);
    const std::vector<Iteration>& w = scenes.at("wobble");
    EXPECT_EQ(static_cast<int>(w.size()), plainFrames) << "the wobble is not shortened";
    for (size_t k = 10; k < w.size(); ++k) EXPECT_TRUE(w[k].keyWaiting) << "wobble frame " << k + 1;
    const std::vector<Iteration>& c = scenes.at("cube");
    ExpectCounted(c, "cube");
    EXPECT_TRUE(c[0].keyWaiting);
    EXPECT_FALSE(c[1].keyWaiting) << "read in iteration 1";
    const bool replaced = Replaced(seed, 1)[1];
    EXPECT_EQ(c.size() - 1, replaced ? 300u : 64u) << "seed " << seed;
    EXPECT_EQ(c[1].dac, replaced ? Up(CubeColours(), 1) : Down(CubeColours(), 1)) << "seed " << seed;
    EXPECT_EQ(c.back().dac, kBlack);
  }
}

TEST(CubeRun, WithoutKeysThreeHundredIterationsFadingInAndOut) {
  const auto scenes = RunScenes(CubeOnly, "", 0);
  const std::vector<Iteration>& c = scenes.at("cube");
  ExpectCounted(c, "cube");
  ASSERT_EQ(c.size(), 301u);
  const Colours target = CubeColours();
  for (int i = 1; i <= 300; ++i) {
    const Colours expected = i <= 65 ? Up(target, i - 1) : i <= 237 ? target : Down(target, i - 237);
    EXPECT_EQ(c[static_cast<size_t>(i - 1)].dac, expected) << "iteration " << i;
  }
  EXPECT_EQ(c.back().dac, kBlack);
  EXPECT_EQ(CubeEndCount, 0);
  EXPECT_EQ(CubeFadeInCount, 0);
}

TEST(CubeRun, EscStartsTheClosingFadeUnlessARandomCommandReplacesIt) {
  const Colours target = CubeColours();
  const std::vector<bool> replaced = Replaced(0, 300);
  const struct {
    const char* script;
    std::vector<int> reads;  // the iterations whose key step reads an Esc
  } cases[] = {
      {"esc@cube#100", {100}},
      {"esc@cube#120", {120}},  // replaced by a random command in seed 0's sequence
      {"esc@cube#30", {30}},    // during the fade-in: the screen jumps to nearly full brightness
      {"esc@cube#100,esc@cube#130", {100, 130}},
  };
  ASSERT_FALSE(replaced[100]);
  ASSERT_TRUE(replaced[120]);
  for (const auto& k : cases) {
    int first = 0;  // the first Esc that counts, and the last
    int last = 0;
    for (const int r : k.reads) {
      if (replaced[r]) continue;
      if (first == 0) first = r;
      last = r;
    }
    const int end = last == 0 ? 300 : last + 63;
    const int fadeFrom = first == 0 ? 237 : first;
    const auto scenes = RunScenes(CubeOnly, k.script, 0);
    const std::vector<Iteration>& c = scenes.at("cube");
    ExpectCounted(c, "cube");
    EXPECT_EQ(static_cast<int>(c.size()) - 1, end) << k.script;
    for (const int r : k.reads) {
      ASSERT_LT(static_cast<size_t>(r), c.size()) << k.script;
      EXPECT_FALSE(c[static_cast<size_t>(r)].keyWaiting) << k.script << ": read in iteration " << r;
    }
    for (int i = 1; i <= end; ++i) {
      // Iteration i starts with the palette its predecessors left.
      const Colours expected = i <= fadeFrom ? Up(target, std::min(i - 1, 64)) : Down(target, i - fadeFrom);
      EXPECT_EQ(c[static_cast<size_t>(i - 1)].dac, expected) << k.script << ", iteration " << i;
    }
    EXPECT_EQ(c.back().dac, kBlack) << k.script;
  }
}

// The frame log of the whole show, headless, read back: scene, scene_frame, t_us, dac.
struct LoggedFrame {
  std::string scene;
  int sceneFrame = 0;
  uint64_t us = 0;
  Colours dac{};
};

std::vector<LoggedFrame> ShowFrameLog() {
  ScratchDir dir;
  const std::string log = dir.Path("t.jsonl");
  const std::string command = "'" UNCHAINED_BINARY "' --headless --trace '" + log + "' PLAY 2>/dev/null";
  EXPECT_EQ(std::system(WithDeadline(command).c_str()), 0);
  std::vector<LoggedFrame> frames;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (LogField(line, "frame").empty()) continue;
    LoggedFrame f;
    f.scene = LogField(line, "scene");
    f.sceneFrame = std::stoi(LogField(line, "scene_frame"));
    f.us = std::stoull(LogField(line, "t_us"));
    const std::string hex = LogField(line, "dac");
    for (int k = 0; k < 768; ++k) f.dac[k] = static_cast<uint8_t>(std::stoi(hex.substr(2 * k, 2), nullptr, 16));
    frames.push_back(f);
  }
  return frames;
}

// Each component lies between the palettes at two moments of a fade.
bool Between(const Colours& dac, const Colours& a, const Colours& b) {
  for (int k = 0; k < 768; ++k) {
    if (dac[k] < std::min(a[k], b[k]) || dac[k] > std::max(a[k], b[k])) return false;
  }
  return true;
}

TEST(ShowFrameLog, WobbleAndCubeFadesByIteration) {
  const std::vector<LoggedFrame> frames = ShowFrameLog();
  std::map<std::string, std::map<int, std::vector<const LoggedFrame*>>> tagged;
  for (const LoggedFrame& f : frames) {
    if (f.sceneFrame > 0) tagged[f.scene][f.sceneFrame].push_back(&f);
  }
  // Every iteration shows at least one frame: the cube's ShowPage waits for a retrace, and a
  // wobble frame takes longer than a display frame on the default machine.
  const auto& cube = tagged["cube"];
  ASSERT_EQ(cube.size(), 300u);
  EXPECT_EQ(cube.begin()->first, 1);
  EXPECT_EQ(cube.rbegin()->first, 300);
  const Colours c = CubeColours();
  for (const auto& [i, list] : cube) {
    // Frames of iteration i show the palette before or after its fade step.
    const Colours before = i <= 64 ? Up(c, i - 1) : i <= 237 ? c : Down(c, i - 237);
    const Colours after = i <= 64 ? Up(c, i) : i < 237 ? c : Down(c, i - 236);
    for (const LoggedFrame* f : list) EXPECT_TRUE(Between(f->dac, before, after)) << "cube iteration " << i;
  }
  for (const LoggedFrame* f : cube.at(300)) EXPECT_EQ(f->dac, kBlack);

  const auto& wobble = tagged["wobble"];
  const int n = wobble.rbegin()->first;
  ASSERT_EQ(static_cast<int>(wobble.size()), n);
  ASSERT_GT(n, 129);
  const Colours w = WobbleColours();
  for (const auto& [k, list] : wobble) {
    const Colours before = k <= 64 ? Up(w, k - 1) : k <= n - 63 ? w : Down(w, k - (n - 63));
    const Colours after = k <= 64 ? Up(w, k) : k < n - 63 ? w : Down(w, k - (n - 64));
    for (const LoggedFrame* f : list) EXPECT_TRUE(Between(f->dac, before, after)) << "wobble frame " << k;
  }
  const uint64_t fadeInUs = wobble.at(65).front()->us - wobble.at(1).front()->us;
  EXPECT_GE(fadeInUs, 1'000'000u - 15'000u);
  EXPECT_LE(fadeInUs, 2'500'000u + 15'000u);
  EXPECT_GE(wobble.at(n - 63).front()->us - wobble.at(65).front()->us, 4'945'000u - 15'000u);
}

}  // namespace
