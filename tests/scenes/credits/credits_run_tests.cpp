// The credits scene run as the headless host sees it: in the show without keys (its
// iterations, one display frame each, the scripts' states, the reveal in the DAC, the
// closing flash and fade), on its own with an Esc while the first block flashes or settles,
// and on its own without keys (the page each iteration shows and the cluster's turn in it).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/embedded.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "platform/dac.h"
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "rotation/rotation.h"
#include "scenes/credits/credits.h"
#include "scenes/credits/credits_reveal.h"
#include "scenes/credits/credits_scene.h"
#include "scenes/credits/orbit_balls.h"
#include "shell/keyboard_filter.h"
#include "shell/show.h"
#include "video/picture.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Colours = std::array<uint8_t, 768>;

// The picture's palette in 6 bits with the small balls' grey ramp in 240-255.
Colours CreditsColours() {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(CreditsPictureData[CreditsPictureDataSize - 768 + k] >> 2);
  for (int k = 240; k < 256; ++k) p[3 * k] = p[3 * k + 1] = p[3 * k + 2] = static_cast<uint8_t>(4 * (k - 240));
  return p;
}

// What the screen settles to with the blocks whose settling has started.
Colours Settled(std::initializer_list<int> shownBlocks) {
  const Colours credits = CreditsColours();
  Colours p = credits;
  for (int k = 3 * 130; k < 3 * 241; ++k) p[k] = 0;
  for (const int first : shownBlocks) std::copy(&credits[3 * first], &credits[3 * (first + 16)], &p[3 * first]);
  return p;
}

Colours UpToWhite(const Colours& from, int steps) {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(std::min(from[k] + steps, 63));
  return p;
}
Colours Up(const Colours& target, int steps) {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(std::min<int>(target[k], steps));
  return p;
}
Colours White(int stepsDown) {
  Colours p;
  p.fill(static_cast<uint8_t>(std::max(63 - stepsDown, 0)));
  return p;
}

struct Shown {
  uint32_t iteration = 0;  // of the credits loop, 0 outside it
  Colours dac{};
  uint16_t startAddress = 0;
  std::vector<uint8_t> image;  // before the first iteration, if asked for
};

struct Started {
  uint32_t iteration = 0;
  int16_t motionState = 0;
  int16_t revealState = 0;
  std::array<int16_t, 3> angles{};  // x, y, z
  int16_t offsetY = 0;
  uint16_t drawPage = 0;  // the page the last iteration drew, shown by this one
  uint32_t seed = 0;
  std::vector<uint8_t> page;  // that page's pixels, if asked for
};

// The headless host, keeping the credits scene's frames and the scripts' states at the start
// of each of its iterations. It stops the machine once the scene is over, and fails the run
// if the scene, or the show before it, runs past its deadline in virtual time.
class CreditsRecorder : public HeadlessHost {
 public:
  static constexpr uint64_t kShowDeadlineNs = 900'000'000'000;
  static constexpr uint64_t kSceneDeadlineNs = 40'000'000'000;  // the scene takes about 16 s
  static constexpr int kPastDeadline = 99;

  CreditsRecorder(const HostOptions& hostOptions, bool withImages, const std::vector<uint32_t>& pagesAt)
      : HeadlessHost(hostOptions), images(withImages), pageIterations(pagesAt) {}
  bool WantsPixels() const override { return images; }
  bool WantsImage(const Frame&) const override { return images; }
  void OnScene(std::string_view name) override {
    HeadlessHost::OnScene(name);
    if (sceneStartNs != 0 && name != "credits") MachineRequestStop(0);
  }
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    if (frame.timeNs > kShowDeadlineNs || (sceneStartNs != 0 && frame.timeNs - sceneStartNs > kSceneDeadlineNs)) {
      MachineRequestStop(kPastDeadline);
    }
    if (MachineScene() != "credits") return;
    if (sceneStartNs == 0) sceneStartNs = frame.timeNs;
    Shown s;
    s.iteration = MachineSceneFrame();
    std::memcpy(s.dac.data(), frame.dac, 768);
    s.startAddress = frame.startAddress;
    if (images && frame.image != nullptr && started.empty()) {
      s.image.assign(frame.image, frame.image + frame.imageWidth * frame.imageHeight);
    }
    frames.push_back(std::move(s));
  }
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    if (MachineScene() != "credits") return;
    Started s;
    s.iteration = iteration;
    s.motionState = MotionState;
    s.revealState = RevealState;
    s.angles = {OrbitAngleX, OrbitAngleY, OrbitAngleZ};
    s.offsetY = ObjectOffsetY;
    s.drawPage = DrawPageOffset;
    s.seed = RandomSeed;
    if (std::find(pageIterations.begin(), pageIterations.end(), iteration) != pageIterations.end()) {
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) s.page.push_back(PagePixel(DrawPageOffset, x, y));
      }
    }
    started.push_back(std::move(s));
  }

  bool images;
  std::vector<uint32_t> pageIterations;
  uint64_t sceneStartNs = 0;
  std::vector<Shown> frames;
  std::vector<Started> started;
};

struct RecordedRun {
  std::vector<Shown> setUp;    // before the first iteration, with their pictures if asked for
  std::vector<Shown> loop;     // loop[i - 1] completed during iteration i
  std::vector<Shown> closing;  // after the loop
  std::vector<Started> started;
  Colours dacAtEnd{};
  std::vector<uint8_t> planes;  // video memory as the run left it
};

RecordedRun Record(void (*program)(), const std::string& tail, const std::string& script, bool images,
                   const std::vector<uint32_t>& pagesAt = {}) {
  CreditsRecorder host(OptionsWithKeys(script), images, pagesAt);
  MachineConfig config;
  config.host = &host;
  config.commandTail = tail;
  VideoStartup();
  RandomSeed = 0;
  const int exitCode = RunProgram(config, program);
  std::string error;
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  EXPECT_NE(exitCode, CreditsRecorder::kPastDeadline) << "the run went past its deadline";
  EXPECT_EQ(exitCode, 0);
  RecordedRun run;
  std::memcpy(run.dacAtEnd.data(), Dac.colours, 768);
  run.planes = PlanesOneAfterAnother();
  run.started = host.started;
  size_t k = 0;
  for (; k < host.frames.size() && host.frames[k].iteration == 0; ++k) run.setUp.push_back(host.frames[k]);
  for (; k < host.frames.size() && host.frames[k].iteration != 0; ++k) run.loop.push_back(host.frames[k]);
  for (; k < host.frames.size(); ++k) run.closing.push_back(host.frames[k]);
  return run;
}

void CreditsOnly() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareCredits();
  SetMode320x200();
  TraceScene("credits");
  CreditsScene();
}

void DecodeCreditsPicture() {
  SetMode320x200();
  Palette palette;
  DecodePicture(CreditsPictureData, palette, 0);
}

// Pixel (x, y) of the page at offset in saved planes.
uint8_t Pixel(const std::vector<uint8_t>& planes, uint16_t page, int x, int y) {
  return planes[(x % 4) * 65536 + static_cast<uint16_t>(page + 80 * y + x / 4)];
}

// Iterations 1 to n, one display frame each, then the loop's end.
void ExpectLoopOf(const RecordedRun& run, uint32_t n, const std::string& what) {
  ASSERT_EQ(run.loop.size(), n) << what;
  for (uint32_t i = 1; i <= n; ++i) ASSERT_EQ(run.loop[i - 1].iteration, i) << what;
  ASSERT_EQ(run.started.size(), n + 1) << what;
  for (uint32_t i = 1; i <= n; ++i) ASSERT_EQ(run.started[i - 1].iteration, i) << what;
  EXPECT_EQ(run.started.back().iteration, 0u) << what;
}

// The closing from the target that the loop left: 64 steps up to white, a white load,
// 64 steps down, one retrace each; each frame shows the load before it.
void ExpectClosing(const RecordedRun& run, const Colours& target, const std::string& what) {
  ASSERT_EQ(run.closing.size(), 64u + 1 + 64) << what;
  for (int j = 2; j <= 65; ++j) EXPECT_EQ(run.closing[j - 1].dac, UpToWhite(target, j - 1)) << what << ", frame " << j;
  for (int j = 66; j <= 129; ++j) EXPECT_EQ(run.closing[j - 1].dac, White(j - 66)) << what << ", frame " << j;
  EXPECT_EQ(run.closing.back().dac, White(63)) << what << ": black";
}

TEST(CreditsRun, InTheShowWithoutKeysBothScriptsRunToIteration881) {
  const RecordedRun run = Record(ShowMain, "PLAY", "", false);
  ExpectLoopOf(run, 881, "the show");

  const struct {
    int from, to, state;
  } motion[] = {{1, 1, 1},     {2, 52, 2},    {53, 53, 3},   {54, 254, 4},   {255, 295, 5},  {296, 296, 6},
                {297, 417, 7}, {418, 418, 8}, {419, 719, 9}, {720, 880, 10}, {881, 881, 11}};
  for (const auto& m : motion) {
    for (int i = m.from; i <= m.to; ++i) ASSERT_EQ(run.started[i - 1].motionState, m.state) << "iteration " << i;
  }
  for (const int i : {82, 240, 398, 556}) {
    EXPECT_EQ(run.started[i - 1].revealState, run.started[i].revealState - 1) << "a flash starts in " << i + 1;
  }
  EXPECT_EQ(run.started[632].revealState, 17);
  EXPECT_EQ(run.started[633].revealState, 18) << "finished in iteration 633";

  // The fade-in leaves the blocks black; the frame of iteration i shows the DAC after i - 1.
  ASSERT_GE(run.setUp.size(), 63u);
  const Colours hidden = Settled({});
  for (int k = 1; k <= 63; ++k) {
    EXPECT_EQ(run.setUp[run.setUp.size() - 64 + k].dac, Up(hidden, k - 1)) << "fade-in frame " << k;
  }
  EXPECT_EQ(run.loop[0].dac, hidden);
  auto shown = [&run](int iteration) -> const Colours& { return run.loop[iteration - 1].dac; };
  const Colours credits = CreditsColours();
  const std::vector<int> firsts = {144, 208, 160, 176};
  const int flashes[] = {83, 241, 399, 557};
  for (int g = 0; g < 4; ++g) {
    const int first = firsts[g];
    const int f = flashes[g];
    for (int c = 0; c < 3; ++c) {
      for (int e = first; e < first + 16; ++e) EXPECT_EQ(shown(f)[3 * e + c], 0) << "block " << first << " unlit";
      EXPECT_EQ(shown(f + 1)[3 * first + c], 0) << "the first entry keeps its black";
      for (int e = first + 1; e < first + 16; ++e) EXPECT_EQ(shown(f + 1)[3 * e + c], credits[3 * first + c]);
      for (int e = first; e < first + 16; ++e) EXPECT_EQ(shown(f + 2)[3 * e + c], credits[3 * first + c] / 8);
    }
    // 64 settling steps, the last in iteration f + 75.
    const std::vector<int> before(firsts.begin(), firsts.begin() + g);
    Colours done = Settled({});
    for (const int b : before) std::copy(&credits[3 * b], &credits[3 * (b + 16)], &done[3 * b]);
    std::copy(&credits[3 * first], &credits[3 * (first + 16)], &done[3 * first]);
    EXPECT_EQ(shown(f + 76), done) << "block " << first << " settled";
  }
  const Colours all = Settled({144, 160, 176, 208});
  for (int i = 633; i <= 881; ++i) ASSERT_EQ(shown(i), all) << "iteration " << i;

  ExpectClosing(run, all, "the show");
}

TEST(CreditsRun, EscEndsTheLoopAndTheFirstBlockRisesFromWhatItsTargetHolds) {
  const struct {
    const char* script;
    uint32_t end;
    Colours target;
    const char* what;
  } cases[] = {
      {"esc@credits#90", 90, Settled({}), "Esc while block 1 flashes: it rises from black"},
      {"esc@credits#100", 100, Settled({144}), "Esc while block 1 settles: it rises from its own colours"},
  };
  for (const auto& c : cases) {
    const RecordedRun run = Record(CreditsOnly, "", c.script, true);
    ExpectLoopOf(run, c.end, c.what);
    EXPECT_EQ(run.started[c.end - 1].revealState, c.end == 90 ? 3 : 5) << c.what;
    ExpectClosing(run, c.target, c.what);
    EXPECT_EQ(run.dacAtEnd, White(63)) << c.what << ": the scene ends black";

    // The first balls are in the page on screen when the fade-in's first step shows, after
    // the black load that follows the mode set's palette.
    auto dark = [](const Shown& s) { return s.dac == Colours{}; };
    const auto lit = std::find_if_not(std::find_if(run.setUp.begin(), run.setUp.end(), dark), run.setUp.end(), dark);
    ASSERT_NE(lit, run.setUp.end());
    ASSERT_EQ(lit->dac, Up(Settled({}), 1));
    ASSERT_EQ(lit->image.size(), 64000u);
    auto pixel = [&lit](int x, int y) { return lit->image[static_cast<size_t>(y) * 320 + x]; };
    // The near corners at rest, off the large ball, at (35 or 100, 68 or 132).
    for (const int x : {35, 100}) {
      for (const int y : {68, 132}) EXPECT_GE(pixel(x, y), 240) << c.what << ": ball at " << x << "," << y;
    }
    // The far corner at (115, 124) lies behind the large ball.
    EXPECT_LT(pixel(115, 124), 128) << c.what;
    EXPECT_GT(pixel(115, 124), 0) << c.what;

    // The clean page at 32000 holds the picture; the two drawn pages hold it too, except
    // around the balls drawn last into each, so erasing leaves no trail.
    const std::vector<uint8_t> planes = run.planes;
    RunRecorded(DecodeCreditsPicture);
    const struct {
      uint16_t page;
      const OrbitCentre* balls;
    } pages[] = {{32000, nullptr}, {0, OrbitEraseA}, {16000, OrbitEraseB}};
    for (const auto& p : pages) {
      unsigned differ = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          bool nearBall = false;
          for (int n = 0; p.balls != nullptr && n < 8; ++n) {
            nearBall = nearBall || (std::abs(x - p.balls[n].x) <= 14 && std::abs(y - p.balls[n].y) <= 14);
          }
          const bool same = Pixel(planes, p.page, x, y) == PagePixel(0, x, y);
          if (!nearBall) {
            ASSERT_TRUE(same) << c.what << ": page " << p.page << " at " << x << "," << y;
          }
          differ += !same;
        }
      }
      EXPECT_EQ(differ > 0, p.balls != nullptr) << c.what << ": page " << p.page;
    }
  }
}

// The turn the scripts call for, worked out from the tables alone: the spins the motion
// script sets, one random command a frame in 419-718, the command table and the spin rule.
std::vector<std::array<int16_t, 3>> ScriptedAngles(uint32_t seed, int iterations) {
  std::array<int16_t, 3> angles{}, spins{};  // x, y, z
  std::vector<std::array<int16_t, 3>> atStart;
  for (int i = 1; i <= iterations; ++i) {
    atStart.push_back(angles);
    if (i == 53) spins[0] = 4;
    if (i == 296) spins = {spins[0], -3, 1};
    if (i >= 419 && i <= 718) {
      seed = seed * 134775813u + 1u;
      const int command = static_cast<int>((uint64_t{seed} * 6) >> 32);  // '1' + command
      spins[command < 2 ? 1 : command < 4 ? 2 : 0] += command % 2 == 0 ? 2 : -2;
    }
    if (i == 719) spins = {-3, 3, 3};
    for (int a = 0; a < 3; ++a) angles[a] = static_cast<int16_t>((angles[a] + spins[a] + 360) % 360);
    for (int16_t& spin : spins) spin = std::abs(spin) > 10 ? 0 : spin;
  }
  atStart.push_back(angles);
  return atStart;
}

Started Reference;

// The clean picture with the eight balls of one turn drawn over it, in page 0.
void DrawReferencePage() {
  SetMode320x200();
  RotationStartup();
  PrepareCredits();
  Palette palette;
  DecodePicture(CreditsPictureData, palette, 0);
  std::memcpy(OrbitBallImage, OrbitBallImageData, sizeof OrbitBallImage);
  ObjectOffsetY = Reference.offsetY;
  ResetOrbitPoints();
  SetRotationAngle(Reference.angles[2]);
  RotateZ(8, OrbitPoints);
  SetRotationAngle(Reference.angles[1]);
  RotateY(8, OrbitPoints);
  SetRotationAngle(Reference.angles[0]);
  RotateX(8, OrbitPoints);
  SortOrbitBalls();
  ProjectOrbitBalls();
  for (int n = 0; n < 8; ++n) DrawOrbitBall(n);
}

TEST(CreditsRun, EachIterationShowsThePageDrawnBeforeItWithTheClusterTurnedAsTheScriptsSay) {
  const std::vector<uint32_t> pagesAt = {1, 2, 60, 300, 450, 719, 720, 881};
  const RecordedRun run = Record(CreditsOnly, "", "", false, pagesAt);
  ExpectLoopOf(run, 881, "the scene alone");

  const auto angles = ScriptedAngles(run.started[0].seed, 881);
  for (uint32_t i = 1; i <= 882; ++i) {
    const Started& s = run.started[i - 1];
    ASSERT_EQ(s.angles, angles[i - 1]) << "angles at the start of iteration " << i;
  }
  // Iteration i shows the page iteration i - 1 drew (the set-up for i = 1); the VGA scans
  // it from the next frame on.
  for (uint32_t i = 1; i <= 881; ++i) {
    ASSERT_EQ(run.started[i - 1].drawPage, i % 2 == 1 ? 0 : 16000) << "iteration " << i;
    const Shown& next = i < 881 ? run.loop[i] : run.closing[0];
    ASSERT_EQ(next.startAddress, run.started[i - 1].drawPage) << "the frame after iteration " << i;
  }
  // Those pages hold the clean picture and this turn's balls, nothing of earlier frames.
  for (const uint32_t i : pagesAt) {
    Reference = run.started[i - 1];
    RunRecorded(DrawReferencePage);
    unsigned differ = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) differ += Reference.page[static_cast<size_t>(y) * 320 + x] != PagePixel(0, x, y);
    }
    EXPECT_EQ(differ, 0u) << "pixels unlike the reference at the start of iteration " << i;
  }
}

}  // namespace
