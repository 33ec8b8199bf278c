// The star flight's full run after a wiped screen, as the opening scene hands it over: the
// script's frame counts and pacing, the window left by an Esc, the flash and the fade to black.
// Then the same run seen in the whole show's headless frame log.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "dots_test_support.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/dos_clock.h"
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "rotation/rotation.h"
#include "scenes/box/box.h"
#include "scenes/box/box_frame.h"
#include "scenes/dots/dot_scene.h"
#include "scenes/dots/dots.h"
#include "scratch_dir.h"
#include "shell/keyboard_filter.h"
#include "text_file_support.h"
#include "video/palette.h"
#include "video/primitives.h"
#include "video/video_modes.h"

namespace {

using Picture = std::vector<uint8_t>;  // 320x200 colour indices

struct Iteration {
  uint32_t number = 0;
  int16_t state = 0;  // DotState as the iteration starts
  uint64_t retracesBefore = 0;
  uint32_t ticks = 0;  // BIOS ticks of the DOS clock
  Palette dac{};
};

struct FlightRecord {
  std::vector<Iteration> iterations;  // ending with the 0 that closes the loop
  Picture pages[2];                   // both pages when the scene has ended
  uint16_t shownPage = 0;
  Palette dacAtEnd{};
  // Non-zero pixels in both pages right after the blue flash.
  unsigned setAfterFlash = 0;
  // The dots drawn in the frame before the weave begins, as pixel numbers 320y + x, and their page.
  std::vector<int> dotsBeforeWeave;
  int dotsBeforeWeavePage = 0;
  // Frames of the box states compared with the page as the box frame finished it, and how many
  // pixels differed.
  unsigned boxFramesCompared = 0;
  unsigned boxFramePixelsDiffering = 0;
};

// The first iteration of each state in an undisturbed run.
constexpr uint32_t kFirstOfState[21] = {0,    1,    402,  403,  429,  750,  751,  952,  953,  979,  1180,
                                        1181, 1182, 1383, 1384, 1585, 1586, 1650, 1851, 1915, 1916};

Picture PageOf(uint16_t page) {
  Picture p(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) p[320 * y + x] = VideoPlaneByte(x % 4, static_cast<uint16_t>(page + 80 * y + x / 4));
  }
  return p;
}

// Pixel numbers 320y + x of the dots in a page's erase list.
std::vector<int> ListedPixels(int page) {
  std::vector<int> pixels;
  const EraseList& list = DotEraseList[page];
  for (int k = 0; k < list.count; ++k) {
    const EraseRecord& r = list.records[k];
    const int plane = r.planeMask == 1 ? 0 : r.planeMask == 2 ? 1 : r.planeMask == 4 ? 2 : 3;
    pixels.push_back(320 * (r.offset / 80) + 4 * (r.offset % 80) + plane);
  }
  return pixels;
}

class IterationRecorder : public HeadlessHost {
 public:
  IterationRecorder(const HostOptions& hostOptions, bool watch) : HeadlessHost(hostOptions), watchBox(watch) {}
  bool WantsPixels() const override { return watchBox || HeadlessHost::WantsPixels(); }
  bool WantsImage(const Frame& frame) const override { return watchBox || HeadlessHost::WantsImage(frame); }
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    ++retraces;
    const uint32_t i = MachineSceneFrame();
    const int page = frame.startAddress / 16384;
    if (!watchBox || i < kFirstOfState[12] + 2 || i >= kFirstOfState[15] || expected[page].empty()) return;
    ++run.boxFramesCompared;
    for (int p = 0; p < 320 * 200; ++p) run.boxFramePixelsDiffering += frame.image[p] != expected[page][p];
  }
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    Iteration it;
    it.number = iteration;
    it.state = DotState;
    it.retracesBefore = retraces;
    it.ticks = BiosTicksAt(MachineNowNs());
    std::memcpy(it.dac.data(), Dac.colours, 768);
    run.iterations.push_back(it);
    if (iteration == kFirstOfState[6]) {
      run.dotsBeforeWeavePage = DotNextPage / 16384;
      run.dotsBeforeWeave = ListedPixels(run.dotsBeforeWeavePage);
    }
    if (iteration == kFirstOfState[16]) {
      for (const uint16_t page : kDotPageOffsets) {
        for (const uint8_t c : PageOf(page)) run.setAfterFlash += c != 0;
      }
    }
    if (watchBox && iteration > kFirstOfState[12] && iteration <= kFirstOfState[15]) WatchBoxPages();
    if (iteration == 0) {
      for (int k = 0; k < 2; ++k) run.pages[k] = PageOf(kDotPageOffsets[k]);
      run.shownPage = DotShownPage;
      std::memcpy(run.dacAtEnd.data(), Dac.colours, 768);
    }
  }
  FlightRecord run;
  uint64_t retraces = 0;

 private:
  // Between two iterations, after a box frame: the page it drew (DrawPageOffset), which the
  // next iteration dots and shows, and the page the box drew before, dotted and soon shown.
  void WatchBoxPages() {
    const int dotted = 1 - DrawPageOffset / 16384;
    if (!finished[dotted].empty()) {
      // The dots erased from and drawn into it since the box finished it are as memory has them.
      expected[dotted] = finished[dotted];
      const Picture now = PageOf(kDotPageOffsets[dotted]);
      for (const int p : erased[dotted]) expected[dotted][p] = now[p];
      for (const int p : ListedPixels(dotted)) expected[dotted][p] = now[p];
    }
    const int drawn = 1 - dotted;
    finished[drawn] = PageOf(kDotPageOffsets[drawn]);
    erased[drawn] = ListedPixels(drawn);
    expected[drawn].clear();
  }

  bool watchBox = false;
  Picture finished[2];
  std::vector<int> erased[2];
  Picture expected[2];
};

// The scene's and the box's variables as the program starts.
void ProgramStartValues() {
  DotProgramStartValues();
  BoxHandedOnEsc = false;
  BoxFadeCount = 63;
}

// Start-up, then the screen as the opening's wipe leaves it: both pages black, the scene's colours.
void FlightProgram() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareDotScene();
  PrepareBox();
  SetMode320x200();
  ResetDotScene();
  for (const uint16_t page : kDotPageOffsets) {
    DrawPageOffset = page;
    ClearPage();
  }
  SetWriteMode0();
  SetPalette(DotPalette);
  DotState = 1;
  DotScene(false);
}

// One run per key script, shared by the tests that look at it.
const FlightRecord& FlightWith(const std::string& script) {
  static std::map<std::string, FlightRecord> runs;
  const auto found = runs.find(script);
  if (found != runs.end()) return found->second;
  std::string error;
  const HostOptions options = OptionsWithKeys(script);
  IterationRecorder host(options, script.empty());
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  RandomSeed = 0;
  ProgramStartValues();
  const int exitCode = RunProgram(config, FlightProgram);
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  EXPECT_EQ(exitCode, 0);
  return runs[script] = host.run;
}

// 1, 2, ... n, then 0.
void ExpectCounted(const std::vector<Iteration>& its) {
  ASSERT_GE(its.size(), 2u);
  for (size_t i = 0; i + 1 < its.size(); ++i) ASSERT_EQ(its[i].number, i + 1);
  EXPECT_EQ(its.back().number, 0u);
}

TEST(FlightRun, EachStateTakesItsFramesPacedToTheClockUntilTheBox) {
  const FlightRecord& run = FlightWith("");
  const std::vector<Iteration>& its = run.iterations;
  ExpectCounted(its);
  ASSERT_EQ(its.size(), 1916u) << "1180 paced, 404 with the box, 331 after the flash";
  for (int s = 1; s <= 19; ++s) {
    for (uint32_t i = kFirstOfState[s]; i < kFirstOfState[s + 1]; ++i) {
      ASSERT_EQ(its[i - 1].state, s) << "iteration " << i;
    }
  }
  EXPECT_EQ(DotState, 20);
  EXPECT_FALSE(DotObjectVisible);
  // The first frame finds an old mark; from then on one frame per tick of the clock.
  for (uint32_t i = 2; i <= 1180; ++i) ASSERT_EQ(its[i].ticks - its[i - 1].ticks, 1u) << "iteration " << i;
  // Unpaced, a frame without the box waits for one retrace.
  for (const uint32_t i : {1181u, 1586u, 1587u, 1700u, 1914u}) {
    EXPECT_EQ(its[i].retracesBefore - its[i - 1].retracesBefore, 1u) << "iteration " << i;
  }
}

TEST(FlightRun, TheBoxStatesTakeTwoRetracesAFrameAndShowOnlyFinishedBoxes) {
  const FlightRecord& run = FlightWith("");
  const std::vector<Iteration>& its = run.iterations;
  ASSERT_EQ(its.size(), 1916u);
  // The dot frame's page flip, then the box frame's.
  for (uint32_t i = kFirstOfState[12]; i < kFirstOfState[15]; ++i) {
    ASSERT_EQ(its[i].retracesBefore - its[i - 1].retracesBefore, 2u) << "iteration " << i;
  }
  // State 15's frame still runs the box before its script step clears it; then the flash
  // waits for a retrace to load the blue and for another to show its page.
  const uint32_t flash = kFirstOfState[15];
  EXPECT_EQ(its[flash].retracesBefore - its[flash - 1].retracesBefore, 4u);
  // Two frames scanned per iteration; none shows a page the box was drawing into.
  EXPECT_EQ(run.boxFramesCompared, 2u * (kFirstOfState[15] - kFirstOfState[12] - 2));
  EXPECT_EQ(run.boxFramePixelsDiffering, 0u);
}

TEST(FlightRun, BlueFlashFadesBackToTheSceneColoursAndAllEndsBlack) {
  const FlightRecord& run = FlightWith("");
  const std::vector<Iteration>& its = run.iterations;
  ASSERT_EQ(its.size(), 1916u);
  Palette blue{};
  for (int i = 0; i < 256; ++i) blue[3 * i + 2] = 63;
  EXPECT_EQ(its[kFirstOfState[16] - 1].dac, blue);
  EXPECT_EQ(run.setAfterFlash, 0u) << "the box the last frame drew is cleared with the rest";
  const Palette& after16 = its[kFirstOfState[17] - 1].dac;
  for (uint32_t i = kFirstOfState[17]; i < kFirstOfState[18]; ++i) ASSERT_EQ(its[i - 1].dac, after16) << i;
  for (int k = 0; k < 768; ++k) ASSERT_LE(std::abs(after16[k] - DotPalette[k]), 1) << "entry " << k / 3;
  EXPECT_EQ(run.dacAtEnd, Palette{});
  // Stars alone, in their colours 0-15, fill both pages.
  for (const Picture& page : run.pages) {
    unsigned stars = 0;
    for (const uint8_t c : page) {
      ASSERT_LE(c, 15);
      stars += c != 0;
    }
    EXPECT_GT(stars, 100u);
  }
}

TEST(FlightRun, EscHalfwayThroughTheWeaveEndsThatFrameWithAPartlyWovenWindow) {
  const uint32_t esc = kFirstOfState[6] + 29;  // the 30th frame of state 6
  const FlightRecord& run = FlightWith("esc@dots#" + std::to_string(esc));
  ExpectCounted(run.iterations);
  EXPECT_EQ(run.iterations.size(), esc + 1u);
  EXPECT_EQ(DotState, 20);
  // 30 columns woven: the even rows' right 30, the odd rows' left 30, in both pages. The dots
  // drawn just before the weave are erased after its first column went into their page, and
  // before the later columns.
  ASSERT_FALSE(run.dotsBeforeWeave.empty());
  unsigned punched = 0;
  for (int k = 0; k < 2; ++k) {
    for (int v = 0; v < 64; ++v) {
      for (int u = 0; u < 64; ++u) {
        const int pixel = 320 * (68 + v) + 128 + u;
        const bool woven = v % 2 == 0 ? u >= 34 : u < 30;
        const bool firstColumn = v % 2 == 0 ? u == 63 : u == 0;
        const auto& before = run.dotsBeforeWeave;
        const bool erased = firstColumn && k == run.dotsBeforeWeavePage &&
                            std::find(before.begin(), before.end(), pixel) != before.end();
        punched += woven && erased;
        ASSERT_EQ(run.pages[k][pixel], woven && !erased ? BoxTexturesData[u + 64 * v] : 0)
            << "page " << k << ", texel " << u << "," << v;
      }
    }
  }
  EXPECT_GT(punched, 0u) << "in this run the erase punches specks into the first woven column";
}

TEST(FlightRun, EscDuringTheBoxEndsTheSceneAtTheEndOfThatFrameUnlessTheEntryFlashDropsIt) {
  const struct {
    uint32_t esc, last;
  } cases[] = {
      {1300, 1300},
      {kFirstOfState[12], 1915},  // waiting when the first box frame throws away every key
  };
  for (const auto& c : cases) {
    const FlightRecord& run = FlightWith("esc@dots#" + std::to_string(c.esc));
    ExpectCounted(run.iterations);
    EXPECT_EQ(run.iterations.size(), c.last + 1u) << "Esc before iteration " << c.esc;
  }
}

// The frame log of the whole show, headless: scene, scene_frame and dac of each frame.
struct LoggedFrame {
  std::string scene;
  int sceneFrame = 0;
  std::string dac;
};

TEST(ShowFrameLog, TheFlightShowsEveryIterationAndEndsBlack) {
  ScratchDir dir;
  const std::string log = dir.Path("t.jsonl");
  const std::string command = "'" UNCHAINED_BINARY "' --headless --trace '" + log + "' PLAY 2>/dev/null";
  ASSERT_EQ(std::system(WithDeadline(command).c_str()), 0);
  std::ifstream in(log);
  std::map<int, std::vector<LoggedFrame>> flight;
  for (std::string line; std::getline(in, line);) {
    if (LogField(line, "frame").empty() || LogField(line, "scene") != "dots") continue;
    LoggedFrame f{"dots", std::stoi(LogField(line, "scene_frame")), LogField(line, "dac")};
    flight[f.sceneFrame].push_back(f);
  }
  ASSERT_EQ(flight.size(), 1915u) << "every iteration waits for a retrace, none is skipped";
  EXPECT_EQ(flight.begin()->first, 1);
  EXPECT_EQ(flight.rbegin()->first, 1915);
  EXPECT_EQ(flight.rbegin()->second.back().dac, std::string(1536, '0'));
}

}  // namespace
