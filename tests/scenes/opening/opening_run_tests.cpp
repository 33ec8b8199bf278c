// The opening scene run as in the show, after the start-up steps it needs, recorded frame by
// frame by the headless host: its palettes in order, the waits between them, the roll and the
// white growth frame by frame, and an Esc pressed during it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "dots_test_support.h"
#include "host/headless/frame_log.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "platform/bios_keyboard.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/box/box.h"
#include "scenes/box/box_frame.h"
#include "scenes/dots/dots.h"
#include "scenes/opening/opening.h"
#include "shell/keyboard_filter.h"
#include "video/picture.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Colours = std::array<uint8_t, 768>;
using Image = std::vector<uint8_t>;  // 320x200 colour indices

constexpr uint64_t kMs = 1'000'000;
// Far beyond the opening and the star flight together; past it the run is stopped and fails.
constexpr uint64_t kDeadlineNs = 300'000 * kMs;
constexpr int kStopped = 3;
constexpr int kStoppedAtFlight = 4;

Colours Filled(uint8_t value, uint8_t entry0) {
  Colours c;
  c.fill(value);
  c[0] = c[1] = c[2] = entry0;
  return c;
}
const Colours kBlack = Filled(0, 0);
const Colours kWhite = Filled(63, 0);  // every colour but 0

// The title picture's own colours, the 768 bytes after its stream, in 6 bits.
Colours TitleColours() {
  Colours c{};
  for (int k = 0; k < 768; ++k) c[k] = static_cast<uint8_t>(TitlePictureData[TitlePictureDataSize - 768 + k] >> 2);
  return c;
}

uint8_t Grey(const Colours& c, int entry) {
  return static_cast<uint8_t>((30 * c[3 * entry] + 59 * c[3 * entry + 1] + 11 * c[3 * entry + 2] + 50) / 100);
}

int Toward(int from, int to, int steps) { return from < to ? std::min(from + steps, to) : std::max(from - steps, to); }

// Each step of the opening's fades up to the white flash, by phase.
struct FadePhases {
  std::vector<Colours> grey;       // the image in grey, the lettering black
  std::vector<Colours> colour;     // grey to the image's colours
  std::vector<Colours> lettering;  // the lettering in
  std::vector<Colours> flash;      // two a step to white, the last step landing within 1
};

FadePhases FadeSteps() {
  const Colours title = TitleColours();
  FadePhases p;
  for (int k = 1; k <= 63; ++k) {
    Colours c{};
    for (int e = 0; e <= 156; ++e) c[3 * e] = c[3 * e + 1] = c[3 * e + 2] = std::min<uint8_t>(static_cast<uint8_t>(k), Grey(title, e));
    p.grey.push_back(c);
  }
  for (int k = 1; k <= 63; ++k) {
    Colours c{};
    for (int e = 0; e <= 156; ++e) {
      for (int i = 0; i < 3; ++i) c[3 * e + i] = static_cast<uint8_t>(Toward(Grey(title, e), title[3 * e + i], k));
    }
    p.colour.push_back(c);
  }
  for (int k = 1; k <= 63; ++k) {
    Colours c = title;
    for (int j = 3 * 157; j < 768; ++j) c[j] = std::min<uint8_t>(static_cast<uint8_t>(k), title[j]);
    p.lettering.push_back(c);
  }
  for (int k = 1; k <= 31; ++k) {
    Colours c{};
    for (int j = 0; j < 768; ++j) {
      const int distance = std::abs(kWhite[j] - title[j]);
      const int left = distance - 2 * (k - 1) <= 1 ? 0 : distance - 2 * k;
      c[j] = static_cast<uint8_t>(kWhite[j] > title[j] ? kWhite[j] - left : kWhite[j] + left);
    }
    p.flash.push_back(c);
  }
  return p;
}

// All of them in order, then white; a step that changes nothing is not seen.
std::vector<Colours> AllSteps(const FadePhases& p) {
  std::vector<Colours> steps;
  for (const auto* phase : {&p.grey, &p.colour, &p.lettering, &p.flash}) steps.insert(steps.end(), phase->begin(), phase->end());
  steps.push_back(kWhite);
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  return steps;
}

struct Shown {
  std::string scene;
  uint32_t sceneFrame = 0;
  uint64_t ns = 0;
  Colours dac{};
  uint64_t image = 0;  // FNV-1a of the colour indices
  bool keyWaiting = false;
  Image pixels;  // kept for the opening's frames
};

// A frame-loop iteration as it starts.
struct Iteration {
  std::string scene;
  uint32_t number = 0;
  bool keyWaiting = false;
};

struct Recording {
  std::vector<Shown> shown;
  std::vector<Iteration> iterations;
};

class OpeningRecorder : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  bool WantsPixels() const override { return true; }
  bool WantsImage(const Frame&) const override { return true; }
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    Shown s;
    s.scene = std::string(MachineScene());
    s.sceneFrame = MachineSceneFrame();
    s.ns = frame.timeNs;
    std::memcpy(s.dac.data(), frame.dac, 768);
    const std::span<const uint8_t> image(frame.image, static_cast<size_t>(frame.imageWidth) * frame.imageHeight);
    s.image = Fnv1a64(image);
    s.keyWaiting = BiosKeyboardHasKey();
    if (s.scene == "opening") s.pixels.assign(image.begin(), image.end());
    if (stopAtFlight && s.scene == "dots") MachineRequestStop(kStoppedAtFlight);
    run.shown.push_back(std::move(s));
    if (frame.timeNs > kDeadlineNs) MachineRequestStop(kStopped);
  }
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    run.iterations.push_back({std::string(MachineScene()), iteration, BiosKeyboardHasKey()});
  }
  bool stopAtFlight = false;
  Recording run;
};

void OpeningAfterStartUp() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareDotScene();
  PrepareBox();
  TraceScene("opening");
  OpeningScene();
  TraceScene("shell");
}

// The frames of the opening, and of the flight's full run unless stopAtFlight.
Recording RunOpening(const std::string& script, bool stopAtFlight) {
  OpeningRecorder host(OptionsWithKeys(script));
  host.stopAtFlight = stopAtFlight;
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  RandomSeed = 0;
  DotProgramStartValues();  // the flight's and the box's variables as the program starts
  BoxHandedOnEsc = false;
  BoxFadeCount = 63;
  const int exitCode = RunProgram(config, OpeningAfterStartUp);
  std::string error;
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  EXPECT_EQ(exitCode, stopAtFlight ? kStoppedAtFlight : 0) << (exitCode == kStopped ? "still running at the deadline" : "");
  return std::move(host.run);
}

Image Title;

void DecodeTitle() {
  SetMode320x200();
  Palette colours;
  DecodePicture(TitlePictureData, colours, 0);
  Title.resize(64000);
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) Title[y * 320 + x] = PagePixel(0, x, y);
  }
}

const Image& TitlePixels() {
  if (Title.empty()) {
    MachineConfig config;
    VideoStartup();
    RunProgram(config, DecodeTitle);
  }
  return Title;
}

// The screen after the roll, the two black bands and j frames of the white growth.
Image Grown(int j) {
  Image image(64000, 0);
  const Image& title = TitlePixels();
  std::copy(title.begin() + 49 * 320, title.begin() + 150 * 320, image.begin() + 49 * 320);
  for (int i = 0; i < j; ++i) {
    std::fill_n(image.begin() + (49 - i) * 320, 320, 1);
    std::fill_n(image.begin() + (149 + i) * 320, 320, 1);
  }
  return image;
}

// The index of the first frame from `from` on that shows these colours.
size_t FirstWith(const std::vector<Shown>& shown, const Colours& dac, size_t from = 0) {
  while (from < shown.size() && shown[from].dac != dac) ++from;
  return from;
}

TEST(OpeningRun, WithoutKeysFadesRollsFlashesAndGrowsFrameByFrame) {
  const Recording run = RunOpening("", true);
  const std::vector<Shown>& shown = run.shown;
  const FadePhases phases = FadeSteps();
  const std::vector<Colours> steps = AllSteps(phases);

  // The colours of the frames, each change once: just before the first grey step black, then
  // every fade step in order up to the white flash.
  std::vector<Colours> seen;
  for (const Shown& s : shown) {
    if (seen.empty() || seen.back() != s.dac) seen.push_back(s.dac);
  }
  const auto grey = std::find(seen.begin(), seen.end(), steps.front());
  ASSERT_NE(grey, seen.end()) << "the first step of the grey fade";
  ASSERT_NE(grey, seen.begin());
  EXPECT_EQ(*(grey - 1), kBlack);
  ASSERT_GE(seen.end() - grey, static_cast<long>(steps.size()));
  for (size_t k = 0; k < steps.size(); ++k) ASSERT_EQ(grey[static_cast<long>(k)], steps[k]) << "fade step " << k + 1;

  // Until the lettering fades in, the picture is the title and its lettering colours are black.
  const Colours title = TitleColours();
  Colours greyed{}, coloured{};
  for (int e = 0; e <= 156; ++e) {
    greyed[3 * e] = greyed[3 * e + 1] = greyed[3 * e + 2] = Grey(title, e);
    for (int i = 0; i < 3; ++i) coloured[3 * e + i] = title[3 * e + i];
  }
  EXPECT_EQ(phases.grey.back(), greyed);
  EXPECT_EQ(phases.colour.back(), coloured);
  EXPECT_EQ(phases.lettering.back(), title);
  const size_t greyHeld = FirstWith(shown, greyed);
  const size_t colourFrom = FirstWith(shown, phases.colour.front(), greyHeld);
  const size_t colourHeld = FirstWith(shown, coloured, colourFrom);
  const size_t letteringFrom = FirstWith(shown, phases.lettering.front(), colourHeld);
  const size_t letteringHeld = FirstWith(shown, title, letteringFrom);
  ASSERT_LT(letteringHeld, shown.size());
  const uint64_t titleImage = Fnv1a64(TitlePixels());
  for (size_t f = FirstWith(shown, phases.grey.front()); f < letteringFrom; ++f) {
    EXPECT_EQ(shown[f].image, titleImage) << "frame " << f;
    for (int j = 3 * 157; j < 768; ++j) ASSERT_EQ(shown[f].dac[j], 0) << "frame " << f;
  }
  // The waits: 1.5 s of grey, 1.5 s from the colour fade to the lettering, and 2.5 s more to the roll.
  size_t rollFrom = letteringHeld + 1;
  while (rollFrom < shown.size() && shown[rollFrom].image == shown[rollFrom - 1].image) ++rollFrom;
  ASSERT_LT(rollFrom, shown.size());
  EXPECT_NEAR(double(shown[colourFrom].ns - shown[greyHeld].ns) / kMs, 1500, 70);
  EXPECT_NEAR(double(shown[letteringFrom].ns - shown[colourFrom].ns) / kMs, 1530, 60);
  EXPECT_NEAR(double(shown[rollFrom].ns - shown[letteringFrom].ns) / kMs, 2530, 60);

  // 49 frames of the roll with the whole picture's colours, then the flash.
  const size_t flashFrom = FirstWith(shown, phases.flash.front(), rollFrom);
  EXPECT_EQ(flashFrom - rollFrom, 49u);

  // 50 frames of growth, each two white rows more, in white. The flight's start fills both
  // pages with colour 1 right after the last two rows, ahead of the beam, so the 50th frame
  // shows only that those rows are white too.
  const Image first = Grown(1);
  size_t growthFrom = flashFrom;
  while (growthFrom < shown.size() && shown[growthFrom].pixels != first) ++growthFrom;
  ASSERT_LE(growthFrom + 50, shown.size());
  EXPECT_EQ(shown[growthFrom - 1].pixels, Grown(0));
  for (int j = 1; j <= 49; ++j) {
    const Shown& s = shown[growthFrom + static_cast<size_t>(j - 1)];
    EXPECT_EQ(s.dac, kWhite) << "growth frame " << j;
    ASSERT_EQ(s.pixels, Grown(j)) << "growth frame " << j;
  }
  const Shown& last = shown[growthFrom + 49];
  EXPECT_EQ(last.dac, kWhite);
  // So the screen is white but for row 199 and the black pixels of the image.
  const Image& before = shown[growthFrom + 48].pixels;
  const Image& picture = TitlePixels();
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) {
      const bool toCome = y == 0 || y == 198;
      const bool dark = y == 199 || (y >= 50 && y <= 148 && picture[y * 320 + x] == 0);
      ASSERT_EQ(before[y * 320 + x] == 0, dark || toCome) << x << "," << y;
      if (toCome) {
        ASSERT_EQ(last.pixels[y * 320 + x], 1) << x << "," << y;
      }
    }
  }
}

// The white palette after k steps toward the scene's colours, one a step, each component
// stopping within 1 of its target.
Colours Nudged(const Colours& target, int k) {
  Colours c{};
  for (int j = 0; j < 768; ++j) {
    const int from = kWhite[j];
    const int to = target[j];
    c[j] = static_cast<uint8_t>(from > to + 1 ? std::max(from - k, to + 1) : from < to - 1 ? std::min(from + k, to - 1) : from);
  }
  return c;
}

// Upper halves of the 40-row bands from the right, lower halves from the left, 5 columns a frame.
bool WipedAfter(unsigned x, unsigned y, int frames) {
  return y % 40 < 20 ? static_cast<int>(x) >= 320 - 5 * frames : static_cast<int>(x) < 5 * frames;
}

// Each component lies between those of two palettes.
bool Between(const Colours& dac, const Colours& a, const Colours& b) {
  for (int j = 0; j < 768; ++j) {
    if (dac[j] < std::min(a[j], b[j]) || dac[j] > std::max(a[j], b[j])) return false;
  }
  return true;
}

// The numbers of a scene's frame-loop iterations, in order.
std::vector<uint32_t> IterationsOf(const Recording& run, const std::string& scene) {
  std::vector<uint32_t> numbers;
  for (const Iteration& i : run.iterations) {
    if (i.scene == scene) numbers.push_back(i.number);
  }
  return numbers;
}

// 1, 2, ... n, then 0.
std::vector<uint32_t> Counted(uint32_t n) {
  std::vector<uint32_t> numbers;
  for (uint32_t i = 1; i <= n; ++i) numbers.push_back(i);
  numbers.push_back(0);
  return numbers;
}

TEST(OpeningRun, WipeOverSingleStarFramesThenTheFullFlight) {
  const Recording run = RunOpening("", false);
  const std::vector<Shown>& shown = run.shown;
  Colours dots;
  std::memcpy(dots.data(), DotPalette.data(), 768);
  EXPECT_EQ(IterationsOf(run, "opening"), Counted(64));
  size_t f = 0;
  while (f < shown.size() && !(shown[f].scene == "opening" && shown[f].sceneFrame == 1)) ++f;
  // Every wipe frame is shown, in order. Where the wipe has not been the page on screen is
  // white, so no star is ever drawn over white; the stars show in the wiped stripes, where
  // colour 1 is left only to the dimmest stars. A frame completed while a wipe step and its
  // palette step are under way shows part of them.
  for (int k = 1; k <= 64; ++k) {
    ASSERT_LT(f, shown.size());
    ASSERT_EQ(shown[f].sceneFrame, static_cast<uint32_t>(k));
    for (; f < shown.size() && shown[f].sceneFrame == static_cast<uint32_t>(k); ++f) {
      const Shown& s = shown[f];
      ASSERT_EQ(s.scene, "opening");
      EXPECT_TRUE(Between(s.dac, Nudged(dots, k - 1), Nudged(dots, k))) << "wipe frame " << k;
      unsigned stars = 0;
      unsigned ones = 0;
      for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 320; ++x) {
          const uint8_t pixel = s.pixels[y * 320 + x];
          if (!WipedAfter(x, y, k)) {
            ASSERT_EQ(pixel, 1) << "wipe frame " << k << " at " << x << "," << y;
          } else if (WipedAfter(x, y, k - 2)) {
            stars += pixel > 1;
            ones += pixel == 1;
          }
        }
      }
      EXPECT_LE(ones + stars, 502u) << "wipe frame " << k;
      if (k > 32) {
        EXPECT_GT(stars, 0u) << "wipe frame " << k;
      }
    }
  }
  // After the wipe the palette is within 1 of the scene's, which the flight then loads itself.
  ASSERT_LT(f + 1, shown.size());
  EXPECT_EQ(shown[f].scene, "opening");
  EXPECT_EQ(shown[f].sceneFrame, 0u);
  for (int j = 0; j < 768; ++j) EXPECT_LE(std::abs(shown[f].dac[j] - dots[j]), 1) << "component " << j;
  EXPECT_EQ(shown[f + 1].scene, "dots");
  EXPECT_EQ(shown[f + 1].dac, dots);
  // The whole flight, every one of its frames shown, and black at its end.
  EXPECT_EQ(IterationsOf(run, "dots"), Counted(1915));
  uint32_t next = 1;
  for (++f; f < shown.size() && shown[f].scene == "dots" && shown[f].sceneFrame != 0; ++f) {
    if (shown[f].sceneFrame == next) ++next;
    ASSERT_EQ(shown[f].sceneFrame, next - 1) << "display frame " << f;
  }
  EXPECT_EQ(next - 1, 1915u);
  EXPECT_EQ(shown.back().dac, kBlack);
}

TEST(OpeningRun, EscAnyTimeWaitsForTheFlightsFirstFrameWhichEndsIt) {
  for (const char* script : {"esc@0", "esc@opening+1s", "esc@opening+7.2s", "esc@opening#32"}) {
    const Recording run = RunOpening(script, false);
    EXPECT_EQ(IterationsOf(run, "opening"), Counted(64)) << script << ": the opening is not shortened";
    bool pressed = false;
    for (const Shown& s : run.shown) {
      if (s.scene != "opening") continue;
      if (pressed) {
        ASSERT_TRUE(s.keyWaiting) << script << ": read in the opening, display frame " << &s - run.shown.data();
      }
      pressed = pressed || s.keyWaiting;
    }
    EXPECT_TRUE(pressed) << script;
    // The key step of the flight's first frame takes it, and the flight ends with that frame.
    std::vector<Iteration> flight;
    for (const Iteration& i : run.iterations) {
      if (i.scene == "dots") flight.push_back(i);
    }
    ASSERT_EQ(flight.size(), 2u) << script;
    EXPECT_EQ(flight[0].number, 1u);
    EXPECT_TRUE(flight[0].keyWaiting) << script;
    EXPECT_EQ(flight[1].number, 0u);
    EXPECT_FALSE(flight[1].keyWaiting) << script;
  }
}


// The picture of every display frame of the stripe wipe, as recorded from a run that wipes band
// by band, each band in both pages before the next. The beam scans while the wipe draws, so a
// frame shows a band of the page on screen only if it was drawn before the beam got there: a
// wipe that did one page's bands first and then the other's would show other pictures.
constexpr uint64_t kWipeFrameImages[] = {
    0xc68bf664efa3e525ull, 0xe059344fe6f32325ull, 0xe059344fe6f32325ull, 0xe059344fe6f32325ull,
    0x5144128c7fcf1f86ull, 0xc5ca4341e80a5d55ull, 0xc5ca4341e80a5d55ull, 0xc5ca4341e80a5d55ull,
    0x8b58ab4d838c2c15ull, 0xf27442ab2633e325ull, 0xf27442ab2633e325ull, 0xf27442ab2633e325ull,
    0x2bdcf6ad9bf22bd5ull, 0x64cd08f1188d513aull, 0x64cd08f1188d513aull, 0x64cd08f1188d513aull,
    0x17e1643e0e7eca32ull, 0x26488080760abf7eull, 0x26488080760abf7eull, 0x26488080760abf7eull,
    0x4d1ab1b7423519ceull, 0xd2857dfa0f2efd20ull, 0xd2857dfa0f2efd20ull, 0xc412a244f925a1d4ull,
    0x3d63d200e4c5a08eull, 0x3d63d200e4c5a08eull, 0x3d63d200e4c5a08eull, 0x920fabbe3e87efaeull,
    0x4ac79c416adb5128ull, 0x4ac79c416adb5128ull, 0x4ac79c416adb5128ull, 0xfd312678f70523c0ull,
    0x05b5a1430beba214ull, 0x05b5a1430beba214ull, 0x05b5a1430beba214ull, 0xc1b4da8e29262eccull,
    0x1c9099ab3bbb3530ull, 0x1c9099ab3bbb3530ull, 0x1c9099ab3bbb3530ull, 0xe864275108620969ull,
    0x3bed9daab716c7e3ull, 0x3bed9daab716c7e3ull, 0x3bed9daab716c7e3ull, 0x133663285ef82c23ull,
    0x2684406f32832fc1ull, 0x2684406f32832fc1ull, 0x122b773e62e474d4ull, 0x3263b46954892395ull,
    0xe9472ce2e0fc25ceull, 0xe9472ce2e0fc25ceull, 0x44b89a83b75f33aaull, 0x2add3ec9816125b4ull,
    0x2add3ec9816125b4ull, 0x2add3ec9816125b4ull, 0x5f9e8c1d1eedaf07ull, 0x6a78480f483d918dull,
    0x6a78480f483d918dull, 0x6a78480f483d918dull, 0x87bc892467a8081cull, 0x2ae7398a67153640ull,
    0x2ae7398a67153640ull, 0x2ae7398a67153640ull, 0x2c9957505c934667ull, 0xf03390089e5f4398ull,
    0xf03390089e5f4398ull, 0xf03390089e5f4398ull, 0x9f4fa58892bf1ebdull, 0x75a483f37b8b659eull,
    0x75a483f37b8b659eull, 0x75a483f37b8b659eull, 0x7ccf2d682af89026ull, 0x536eb71ee475d6a9ull,
    0x536eb71ee475d6a9ull, 0xf81af8ab3d0d762aull, 0x1d09490affd56a82ull, 0x1d09490affd56a82ull,
    0x1d09490affd56a82ull, 0x0092c20e0f0b00aeull, 0xeb3ae6e7d4b17949ull, 0xeb3ae6e7d4b17949ull,
    0xeb3ae6e7d4b17949ull, 0x571c9d9e8e955466ull, 0xadbb205ba5b42464ull, 0xadbb205ba5b42464ull,
    0xadbb205ba5b42464ull, 0x44ce9984bf628b00ull, 0x48c696429aef7152ull, 0x48c696429aef7152ull,
    0x48c696429aef7152ull, 0x9313ed77541f9d76ull, 0x196d339860f0c3e2ull, 0x196d339860f0c3e2ull,
    0x196d339860f0c3e2ull, 0x7c68ce666a8494f2ull, 0x9535c5283f819587ull, 0x9535c5283f819587ull,
    0x9535c5283f819587ull, 0x3099b99b5fad6753ull, 0xe2057ed146377deaull, 0xe2057ed146377deaull,
    0x1508fd45845e7066ull, 0x7a1d9eb610b0d373ull, 0x7a1d9eb610b0d373ull, 0x7a1d9eb610b0d373ull,
    0x79e925777d374adbull, 0x81a58390ee53d80bull, 0x81a58390ee53d80bull, 0x81a58390ee53d80bull,
    0x3355dad667c31e28ull, 0x4b6a9800a6fe27ecull, 0x4b6a9800a6fe27ecull, 0x4b6a9800a6fe27ecull,
    0x2574e3df1d680c00ull, 0x44440c7617fbcf3dull, 0x44440c7617fbcf3dull, 0x44440c7617fbcf3dull,
    0xd412fb81dedbcb12ull, 0xb7c603678ad9c171ull, 0xb7c603678ad9c171ull, 0xb7c603678ad9c171ull,
    0xa764997a1fa7a371ull, 0x23680430be89ca44ull, 0x23680430be89ca44ull, 0xf1466d64a7584491ull,
    0xf7b3c3f1547f4888ull, 0x8edea55a9aac15d8ull, 0x8edea55a9aac15d8ull, 0x6217cb028edec7bbull,
    0x94116db5ab6c8bb8ull, 0x94116db5ab6c8bb8ull, 0x94116db5ab6c8bb8ull, 0xa8a0ed1840b2d14bull,
    0x1b87b5bfc5a37d1dull, 0x1b87b5bfc5a37d1dull, 0x1b87b5bfc5a37d1dull, 0x9d4ff98e9242341cull,
    0x5c0b574c15591f99ull, 0x5c0b574c15591f99ull, 0x5c0b574c15591f99ull, 0xb82199885aef52adull,
    0x381c83e5739638abull, 0x381c83e5739638abull, 0x381c83e5739638abull, 0x7f2aed3476ced78eull,
    0x4245649c90f4a3faull, 0x4245649c90f4a3faull, 0x4245649c90f4a3faull, 0xbd8e7535c914fdfaull,
    0x38e962557abdd615ull, 0x38e962557abdd615ull, 0xa68df26c17f1d0aeull, 0x1a47cc43e9097a6full,
    0x1a47cc43e9097a6full, 0x1a47cc43e9097a6full, 0x26b94bbf8821fdafull, 0x479e1203733ddb50ull,
    0x479e1203733ddb50ull, 0x479e1203733ddb50ull, 0x3bd816b6654dbb10ull, 0x0e51d5f05c28ac58ull,
    0x0e51d5f05c28ac58ull, 0x0e51d5f05c28ac58ull, 0x7ae72b58817c5c18ull, 0x71e4e4e9c3048327ull,
    0x71e4e4e9c3048327ull, 0x71e4e4e9c3048327ull, 0x2c1b3693ed813e83ull, 0xd6ddf6f6efcbd817ull,
    0xd6ddf6f6efcbd817ull, 0xd6ddf6f6efcbd817ull, 0xdd9f3d79a7ea29abull, 0x6394e54abfddd1b5ull,
    0x6394e54abfddd1b5ull, 0x6394e54abfddd1b5ull, 0xb76ab3092a629995ull, 0xe09bf6d1c4493196ull,
    0xe09bf6d1c4493196ull, 0xc88ab229f4aa2cf6ull, 0xfc43d5a86fbbbf4eull, 0xfc43d5a86fbbbf4eull,
    0xfc43d5a86fbbbf4eull, 0x079129cc13fbc4a6ull, 0x1bc5df88d075ccd1ull, 0x1bc5df88d075ccd1ull,
    0x1bc5df88d075ccd1ull, 0xdec16e33d2489cf2ull, 0x0039218e0e1dc6dbull, 0x0039218e0e1dc6dbull,
    0x0039218e0e1dc6dbull, 0xff46a672e87beb56ull, 0xbcc7e3fdca780de3ull, 0xbcc7e3fdca780de3ull,
    0xbcc7e3fdca780de3ull, 0xdaa9f54f40d3b518ull, 0x8e0915d07cd38ebaull, 0x8e0915d07cd38ebaull,
    0x8e0915d07cd38ebaull, 0x70dd8ea79635ce62ull, 0x7a61c5a00138e03aull, 0x7a61c5a00138e03aull,
    0x29e4b8fa66b14533ull, 0x727ef488a1bdb2b0ull, 0x727ef488a1bdb2b0ull, 0x727ef488a1bdb2b0ull,
    0x01fac5caefc4adf7ull, 0x55a84dbee7ce76e3ull, 0x55a84dbee7ce76e3ull, 0x55a84dbee7ce76e3ull,
    0x8e075e7a96e8569bull, 0x1021e1a00a5c5461ull, 0x1021e1a00a5c5461ull, 0x1021e1a00a5c5461ull,
    0xbfb2dec2e11c3f78ull, 0xd12cdfbb3178dae1ull, 0xd12cdfbb3178dae1ull, 0xd12cdfbb3178dae1ull,
    0x15f3bdf66c7f6b05ull, 0xfdd9cb802ed45326ull, 0xfdd9cb802ed45326ull, 0xfdd9cb802ed45326ull,
    0xf204c21f2f0830aeull, 0x11c7a6478637dcdcull, 0x11c7a6478637dcdcull, 0x11c7a6478637dcdcull,
    0x583fbe3f620b0464ull, 0x623b6e08fa4ca488ull, 0x623b6e08fa4ca488ull, 0x455dd131a5806f07ull,
    0x74de45ed65b39173ull, 0x74de45ed65b39173ull, 0x74de45ed65b39173ull, 0x5ebe92e31f67070bull,
    0xd5b0734887330a43ull, 0xd5b0734887330a43ull, 0xd5b0734887330a43ull, 0x0c563c71e65f1977ull,
    0x023fe2518e973599ull, 0x023fe2518e973599ull, 0x023fe2518e973599ull, 0x5ec8fb19e8e97a74ull,
    0x415ed5b8f2146e6eull, 0x415ed5b8f2146e6eull, 0x415ed5b8f2146e6eull,
};

TEST(OpeningRun, WipeFramesShowEachBandDrawnInBothPagesBeforeTheNext) {
  const Recording run = RunOpening("", true);
  std::vector<const Shown*> wipe;
  for (const Shown& s : run.shown) {
    if (s.scene == "opening" && s.sceneFrame >= 1) wipe.push_back(&s);
  }
  ASSERT_EQ(wipe.size(), std::size(kWipeFrameImages));
  for (size_t k = 0; k < wipe.size(); ++k) {
    EXPECT_EQ(wipe[k]->image, kWipeFrameImages[k]) << "wipe display frame " << k << ", wipe step " << wipe[k]->sceneFrame;
  }
  // The third step's second frame shows the second page while it is wiped: by the time the beam
  // reaches rows 113 to 117 that page's lower half of band 2 has had its stripe at x 5 to 9.
  const Shown& third = *wipe[4];
  ASSERT_EQ(third.sceneFrame, 3u);
  for (unsigned y = 113; y <= 117; ++y) {
    for (unsigned x = 5; x <= 9; ++x) EXPECT_NE(third.pixels[y * 320 + x], 1) << x << "," << y;
  }
}

}  // namespace
