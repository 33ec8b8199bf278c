// The water scene run as the show runs it, after the start guard's preparation: its 700
// frame-loop iterations, the split screen and its message strip, the text fade and the
// closing fade, the drifting window, the spin and the rocking, and its reaction to keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/water/water.h"
#include "scenes/water/water_mesh.h"
#include "scenes/water/water_messages.h"
#include "scenes/water/water_scene.h"
#include "shell/keyboard_filter.h"
#include "video/video_modes.h"
#include "water_test_support.h"

namespace {

using Colours = std::array<uint8_t, 768>;

constexpr uint64_t kMs = 1'000'000;
constexpr int kFrames = 700;
// The scene takes about 40 s of virtual time; past this the machine is stopped with this code.
constexpr uint64_t kDeadlineNs = 60'000 * kMs;
constexpr int kPastDeadline = 99;

// The scene's state at the start of an iteration, which is what the frames before left.
struct Iteration {
  uint32_t number = 0;
  uint64_t ns = 0;
  Colours dac{};
  bool keyWaiting = false;
  int16_t frameCount = 0;
  int16_t windowRow = 0;
  int16_t windowColumn = 0;
  int16_t spin = 0;
  int16_t tilt = 0;
  MeshQuad firstQuad{};
};

struct ShownFrame {
  uint32_t iteration = 0;
  std::string mode;
  uint16_t start = 0;
  uint16_t lineCompare = 0;
};

struct WaterRun {
  std::vector<Iteration> iterations;  // 1, 2, ... then the 0 after the loop
  std::vector<ShownFrame> frames;     // those shown during the loop
  // The last frame shown during each of these iterations, as the VGA scanned it.
  static constexpr uint32_t kPictured[] = {1, 100, 301};
  std::vector<uint8_t> pictures[3];
  int16_t columnStepAfter = 0;
  int16_t frameCountAfter = 0;
};

class WaterRecorder : public HeadlessHost {
 public:
  WaterRecorder(const HostOptions& hostOptions, bool withPictures) : HeadlessHost(hostOptions), pictures(withPictures) {}
  bool WantsPixels() const override { return pictures; }
  bool WantsImage(const Frame&) const override { return pictures; }
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    if (MachineScene() != "water") return;
    Iteration it;
    it.number = iteration;
    it.ns = MachineNowNs();
    std::memcpy(it.dac.data(), Dac.colours, 768);
    it.keyWaiting = BiosKeyboardHasKey();
    it.frameCount = FrameCount;
    it.windowRow = WindowRow;
    it.windowColumn = WindowColumn;
    it.spin = SpinAngle;
    it.tilt = TiltAngle;
    it.firstQuad = QuadList[1];
    run.iterations.push_back(it);
  }
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    if (frame.timeNs > kDeadlineNs) MachineRequestStop(kPastDeadline);
    const uint32_t iteration = MachineSceneFrame();
    if (MachineScene() != "water" || iteration == 0) return;
    run.frames.push_back({iteration, frame.mode, frame.startAddress, frame.lineCompare});
    for (int k = 0; k < 3 && pictures; ++k) {
      if (iteration == WaterRun::kPictured[k]) {
        run.pictures[k].assign(frame.image, frame.image + frame.imageWidth * frame.imageHeight);
      }
    }
  }
  const bool pictures;
  WaterRun run;
};

// The start guard's preparation, then the scene, as the show has them.
void WaterProgram() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareWater();
  TraceScene("water");
  WaterScene();
}

WaterRun RunWater(const std::string& script, bool pictures) {
  WaterRecorder host(OptionsWithKeys(script), pictures);
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  WaterProgramStartValues();
  const int exitCode = RunProgram(config, WaterProgram);
  std::string error;
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  EXPECT_EQ(exitCode, 0) << (exitCode == kPastDeadline ? "the scene ran past its deadline" : "");
  host.run.columnStepAfter = WindowColumnStep;
  host.run.frameCountAfter = FrameCount;
  return host.run;
}

// The palette the scene fades in, as preparation makes it (the run lowers its own copy).
Colours FullPalette() {
  PrepareWater();
  Colours p{};
  std::copy(WaterPalette.begin(), WaterPalette.end(), p.begin());
  return p;
}

// A component lowered by steps, as the DAC keeps it: the low 6 bits.
uint8_t Lowered(uint8_t v, int steps) { return static_cast<uint8_t>(std::max(v - steps, 0) & 63); }

constexpr int kMessageFrames[] = {0, 61, 121, 240, 300, 420, 600};

// The DAC after frame f: the fade-in's palette, the text colours 240-254 written every third
// frame from frame 5 and lowered one level a write since the message, then the closing fade.
Colours DacAfter(const Colours& full, int f) {
  Colours p{};
  if (f >= 638) {
    for (int k = 0; k < 768; ++k) p[k] = Lowered(full[k], f - 637);
    return p;
  }
  for (int k = 0; k < 768; ++k) p[k] = std::min<uint8_t>(full[k], 63);  // the fade-in stops at 63
  if (f < 5) return p;
  const int write = f - (f - 5) % 3;
  const int message = *(std::upper_bound(std::begin(kMessageFrames), std::end(kMessageFrames), write) - 1);
  int sinceMessage = 0;
  for (int w = 5; w <= write; w += 3) sinceMessage += w >= message;
  for (int k = 240 * 3; k < 255 * 3; ++k) p[k] = Lowered(full[k], sinceMessage - 1);
  return p;
}

// Strip row y of a message: glyph row r of each character in colour 240 + r, from row 11.
uint8_t StripPixel(const std::string& text, int x, int y) {
  const int line = (y - 11) / 8;
  const int r = (y - 11) % 8;
  const size_t index = static_cast<size_t>(line * 40 + x / 8);
  if (y < 11 || index >= text.size()) return 0;
  const uint8_t bits = Font8x8Data[static_cast<uint8_t>(text[index]) * 8 + r];
  return bits & (0x80 >> (x % 8)) ? static_cast<uint8_t>(240 + r) : 0;
}

// 1, 2, ... n, then 0.
void ExpectCounted(const std::vector<Iteration>& its, size_t n) {
  ASSERT_EQ(its.size(), n + 1);
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(its[i].number, i + 1);
  EXPECT_EQ(its.back().number, 0u);
}

TEST(WaterRun, WithoutKeysSevenHundredPacedIterationsOnASplitScreenWithItsMessages) {
  const WaterRun run = RunWater("", true);
  ExpectCounted(run.iterations, kFrames);
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_EQ(run.iterations[i].frameCount, i) << "iteration " << i + 1;
    EXPECT_GE(run.iterations[i + 1].ns - run.iterations[i].ns, 20 * kMs) << "iteration " << i + 1;
  }
  // The clock ticks 18.2 times a second, so 700 waits take about 38.5 s.
  const uint64_t loop = run.iterations.back().ns - run.iterations.front().ns;
  EXPECT_GE(loop, 38'000 * kMs);
  EXPECT_LE(loop, 39'000 * kMs);
  EXPECT_EQ(run.frameCountAfter, kFrames);
  EXPECT_EQ(ObjectOffsetX, -10000);
  EXPECT_EQ(ObjectOffsetY, 0);
  EXPECT_EQ(ObjectOffsetZ, 0);

  ASSERT_GE(run.frames.size(), static_cast<size_t>(kFrames));
  for (const ShownFrame& f : run.frames) {
    EXPECT_EQ(f.mode, "320x200") << "iteration " << f.iteration;
    EXPECT_EQ(f.lineCompare, 340) << "iteration " << f.iteration;
    // The frames of iteration i show the page that iteration i - 1 put up (the set-up, 5000,
    // before iteration 1): 5000 from the odd ones, 27000 from the even.
    const uint32_t before = f.iteration - 1;
    EXPECT_EQ(f.start, before == 0 || before % 2 == 1 ? 5000 : 27000) << "iteration " << f.iteration;
  }

  // The strip below row 170 shows the message under the mesh.
  const std::string texts[3] = {
      "This realy looks like water, but can onemove in here ?",
      "Sure...",
      "Ok, you're right and we're honest :this idea is originally by Pelican Arc",
  };
  for (int k = 0; k < 3; ++k) {
    const std::vector<uint8_t>& image = run.pictures[k];
    ASSERT_EQ(image.size(), 320u * 200u) << "iteration " << WaterRun::kPictured[k];
    // Line compare 340 is the first scan line of row 170; the lines after it show offset 0.
    for (int y = 171; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(image[y * 320 + x], StripPixel(texts[k], x, y - 171)) << texts[k] << " at " << x << "," << y;
      }
    }
    // Above the strip the page: nothing in the 11 rows the filler never draws, then the mesh.
    unsigned mesh = 0;
    for (int y = 0; y <= 170; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (y < 11 || x < 11) {
          ASSERT_EQ(image[y * 320 + x], 0) << x << "," << y;
        }
        mesh += image[y * 320 + x] >= 20 && image[y * 320 + x] <= 139;
      }
    }
    EXPECT_GT(mesh, 5000u) << "iteration " << WaterRun::kPictured[k];
  }
}

TEST(WaterRun, TextFadesEveryThirdIterationFromTheFifthAndTheWindowDriftsSpinsAndRocks) {
  const WaterRun run = RunWater("", false);
  ASSERT_EQ(run.iterations.size(), kFrames + 1u);
  const Colours full = FullPalette();
  // Iteration i starts with what frame i - 1 left; the entry after the loop, with frame 700's.
  for (int i = 1; i <= kFrames + 1; ++i) {
    EXPECT_EQ(run.iterations[i - 1].dac, DacAfter(full, i - 1)) << "after frame " << i - 1;
  }
  auto red240 = [&run](int afterFrame) { return run.iterations[afterFrame].dac[240 * 3]; };
  EXPECT_EQ(red240(7), 63);
  EXPECT_EQ(red240(8), 62);
  EXPECT_EQ(red240(61), 45);  // 19 steps, the message of frame 61 not yet written
  EXPECT_EQ(red240(62), 63);  // restored to full brightness by the next step
  EXPECT_EQ(red240(637), 52);  // 12 steps since frame 600, from 602 to 635
  EXPECT_EQ(red240(638), 62);  // the closing fade starts from the full palette
  EXPECT_EQ(red240(700), 0);
  for (int k = 0; k < 248 * 3; ++k) EXPECT_EQ(run.iterations.back().dac[k], 0) << "component " << k;

  // The window moves from frame 61, spins from 201 and rocks from 441.
  auto after = [&run](int f) -> const Iteration& { return run.iterations[static_cast<size_t>(f)]; };
  const struct {
    int frame;
    int16_t column, row, spin, tilt;
  } cases[] = {
      {0, 142, 152, 0, 180},     {60, 142, 152, 0, 180},    {61, 143, 152, 0, 180},    {95, 177, 152, 0, 180},
      {96, 176, 152, 0, 180},    {120, 152, 152, 0, 180},   {121, 151, 153, 0, 180},   {200, 72, 232, 0, 180},
      {201, 71, 233, 2, 180},    {260, 12, 292, 120, 180},  {261, 13, 293, 122, 180},  {265, 17, 297, 130, 180},
      {266, 18, 296, 132, 180},  {379, 131, 183, 358, 180}, {380, 132, 182, 0, 180},   {381, 133, 181, 2, 180},
      {440, 162, 122, 120, 180}, {441, 161, 121, 122, 186}, {442, 160, 120, 124, 192}, {490, 112, 72, 220, 180},
      {491, 111, 71, 222, 186},  {550, 52, 12, 340, 228},   {551, 51, 13, 342, 229},   {640, 62, 102, 160, 180},
      {641, 63, 103, 162, 186},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(after(c.frame).windowColumn, c.column) << "after frame " << c.frame;
    EXPECT_EQ(after(c.frame).windowRow, c.row) << "after frame " << c.frame;
    EXPECT_EQ(after(c.frame).spin, c.spin) << "after frame " << c.frame;
    EXPECT_EQ(after(c.frame).tilt, c.tilt) << "after frame " << c.frame;
  }
  for (int f = 0; f <= kFrames; ++f) {
    const Iteration& it = after(f);
    EXPECT_EQ(it.spin, f <= 200 ? 0 : 2 * (f - 200) % 360) << "after frame " << f;
    EXPECT_TRUE(it.windowColumn >= 12 && it.windowColumn <= 177) << "after frame " << f;
    EXPECT_TRUE(it.windowRow >= 12 && it.windowRow <= 297) << "after frame " << f;
    EXPECT_TRUE(it.tilt >= 130 && it.tilt <= 230) << "after frame " << f;
  }
  // Sorted once after the first image: the order stays whatever the angles.
  for (const Iteration& it : run.iterations) {
    EXPECT_EQ(std::memcmp(&it.firstQuad.corners, &run.iterations[0].firstQuad.corners, sizeof it.firstQuad.corners), 0);
  }
}

TEST(WaterRun, KeysWaitingAreDroppedOneAFrameAndEscEndsThatFrameWithItsPalette) {
  const WaterRun keyed = RunWater("a@0,b@0,esc@water#60", false);
  const Colours full = FullPalette();
  ExpectCounted(keyed.iterations, 60);
  const std::vector<Iteration>& k = keyed.iterations;
  EXPECT_TRUE(k[0].keyWaiting);
  EXPECT_TRUE(k[1].keyWaiting);   // 'b' still waits after frame 1 took 'a'
  EXPECT_FALSE(k[2].keyWaiting);  // and frame 2 took 'b'
  EXPECT_FALSE(k.back().keyWaiting) << "the Esc was read in frame 60";
  // The dropped keys change nothing.
  for (size_t i = 0; i < 60; ++i) EXPECT_EQ(k[i].dac, DacAfter(full, static_cast<int>(i))) << "iteration " << i + 1;
  // Frame 60 ran to its end (its script event included), then the scene returned at once,
  // with no closing fade: the DAC as frame 60 left it.
  EXPECT_EQ(keyed.frameCountAfter, 60);
  EXPECT_EQ(keyed.columnStepAfter, 1);
  EXPECT_EQ(k.back().dac, DacAfter(full, 60));
  EXPECT_EQ(k.back().windowColumn, 142);
}

}  // namespace
