// The ball-object scene run on a fresh machine as the show runs it, recorded by the headless
// host at every frame-loop iteration: the picture's introduction, the thousand frames with
// their morphs, random commands and border colours, the closing fade, and Esc. The random
// commands are known from the program's one deterministic sequence.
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
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "rotation/rotation.h"
#include "scenes/balls/ball_scene.h"
#include "scenes/balls/ball_shapes.h"
#include "scenes/balls/ball_sprites.h"
#include "scenes/balls/balls.h"
#include "shell/keyboard_filter.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Colours = std::array<uint8_t, 768>;

// The palette the scene builds: the picture's colours in 0-127 with the balls' ramps in
// 16-79, and the picture at a third of its brightness in 128-255.
Colours BallColours() {
  Colours p{};
  const uint8_t* picture = BallPictureData + BallPictureDataSize - 768;
  for (int k = 0; k < 384; ++k) {
    p[k] = static_cast<uint8_t>(picture[k] >> 2);
    p[384 + k] = static_cast<uint8_t>(p[k] / 3);
  }
  for (int k = 0; k < 16; ++k) {
    const int v = 4 * k;
    const int ramps[4][3] = {{v, v, v}, {v, 0, 0}, {0, v, 0}, {0, 0, v}};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) p[(16 * (r + 1) + k) * 3 + c] = static_cast<uint8_t>(ramps[r][c]);
    }
  }
  return p;
}

Colours Down(const Colours& from, int steps) {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(std::max<int>(from[k] - steps, 0));
  return p;
}

// Entry 0 as the frame count c sets it: c, c div 2 and 2c, the DAC keeping 6 bits of each.
Colours WithBorder(Colours p, int c) {
  p[0] = static_cast<uint8_t>(c % 64);
  p[1] = static_cast<uint8_t>(c / 2 % 64);
  p[2] = static_cast<uint8_t>(2 * c % 64);
  return p;
}

// The scene's random commands: from iteration 102 (frame count 899) on, RandomBelow(5) = 0
// replaces the key by '1' + RandomBelow(6). Entry i is that command, or 0.
std::vector<char> RandomCommands(uint32_t seed) {
  auto below = [&seed](uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((uint64_t{seed} * n) >> 32);
  };
  std::vector<char> commands(1001, 0);
  for (int i = 102; i <= 1000; ++i) {
    if (below(5) == 0) commands[i] = static_cast<char>('1' + below(6));
  }
  return commands;
}

// Video memory as the frames should leave it, followed from what each frame noted: the
// blocks copied back from the background at the page's positions of two frames before with
// the sizes of the frame before, the whole background in morph frames, and the sprites drawn
// in ball order at the positions of that page index.
class PlaneModel {
 public:
  void Take() { planes_ = PlanesOneAfterAnother(); }
  bool Matches() const { return planes_ == PlanesOneAfterAnother(); }
  void CopyBackground(uint16_t page) {
    for (uint16_t k = 0; k < 16000; ++k) {
      for (int plane = 0; plane < 4; ++plane) At(plane, page + k) = At(plane, kBallBackgroundPage + k);
    }
  }
  void Restore(uint16_t page, int16_t x, int16_t y, uint16_t size) {
    if (!OnScreen(x, y)) return;
    const int o = 80 * y + x / 4;
    for (int r = 0; r <= size; ++r) {
      for (int b = 0; b < size / 4 + 3; ++b) {
        for (int plane = 0; plane < 4; ++plane) At(plane, page + o + 80 * r + b) = At(plane, kBallBackgroundPage + o + 80 * r + b);
      }
    }
  }
  void Draw(uint16_t page, int16_t x, int16_t y, const BallSprite& sprite) {
    if (!OnScreen(x, y)) return;
    for (int r = 0; r + 1 < sprite.size; ++r) {
      for (int c = 0; c < sprite.size; ++c) {
        const uint8_t v = sprite.pixels[r * sprite.size + c];
        if (v != 0) At((x + c) % 4, page + 80 * (y + r) + (x + c) / 4) = v;
      }
    }
  }

 private:
  static bool OnScreen(int16_t x, int16_t y) { return x >= 0 && x < 320 && y >= 0 && y < 200; }
  uint8_t& At(int plane, int offset) { return planes_[static_cast<size_t>(plane) * 65536 + static_cast<uint16_t>(offset)]; }
  std::vector<uint8_t> planes_ = std::vector<uint8_t>(4 * 65536);
};

// What a frame leaves for the next one to draw with and to erase.
struct BallsDrawn {
  int16_t x[2][93] = {};
  int16_t y[2][93] = {};
  BallSprite sprite[93] = {};
  bool morphing = false;
};

BallsDrawn NoteBalls() {
  BallsDrawn now;
  std::memcpy(now.x, BallScreenX, sizeof now.x);
  std::memcpy(now.y, BallScreenY, sizeof now.y);
  std::copy(BallSpriteRef, BallSpriteRef + 93, now.sprite);
  now.morphing = MorphActive;
  return now;
}

struct Iteration {
  uint32_t number = 0;
  uint16_t drawnPage = 0;  // DrawPageOffset: the page the frame before drew
  int pageIndex = 0;
  uint16_t shownPage = 0;     // the CRTC start address
  bool asModelled = false;    // video memory as PlaneModel follows it
  uint64_t displayFrames = 0;  // frames shown before this iteration began
  Colours dac{};
  uint8_t dacBytes[3] = {};  // the last three bytes sent to the DAC data port
  bool keyWaiting = false;
  bool morphing = false;
  int16_t shape = 0;
  int16_t spin[3] = {};
  std::array<uint8_t, 93> colour{};  // BallColour by ball number
};

// The headless host, noting the machine and the scene's state as each iteration begins. A
// run still going after two virtual minutes (the scene takes under one) is stopped, and fails.
class IterationRecorder : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  static constexpr uint64_t kDeadlineNs = 120'000'000'000;
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    ++displayFrames;
    if (frame.timeNs > kDeadlineNs) MachineRequestStop(99);
  }
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    Iteration it;
    it.number = iteration;
    it.displayFrames = displayFrames;
    std::memcpy(it.dac.data(), Dac.colours, 768);
    std::memcpy(it.dacBytes, Dac.pending, 3);
    it.keyWaiting = BiosKeyboardHasKey();
    it.morphing = MorphActive;
    it.shape = ShapeSelector;
    it.spin[0] = BallSpinX;
    it.spin[1] = BallSpinY;
    it.spin[2] = BallSpinZ;
    std::memcpy(it.colour.data(), BallColour, sizeof BallColour);
    it.drawnPage = DrawPageOffset;
    it.pageIndex = BallPageIndex;
    it.shownPage = CrtcStartAddress();
    it.asModelled = FollowPicture();
    iterations.push_back(it);
  }
  uint64_t displayFrames = 0;
  std::vector<Iteration> iterations;

 private:
  // First both pages as the background with the starting caption, then each frame's changes;
  // after a mismatch the model starts again from video memory.
  bool FollowPicture() {
    const BallsDrawn now = NoteBalls();
    if (iterations.empty()) {
      model_.Take();
      for (int p = 0; p < 2; ++p) {
        const uint16_t page = p == 0 ? 20800 : 1600;
        model_.CopyBackground(page);
        for (int i = 1; i <= 92; ++i) model_.Draw(page, now.x[p][i], now.y[p][i], now.sprite[i]);
      }
    } else {
      const int p = BallPageIndex;
      for (int i = 1; i <= 92; ++i) model_.Restore(DrawPageOffset, last_.x[p][i], last_.y[p][i], last_.sprite[i].size);
      if (last_.morphing) model_.CopyBackground(DrawPageOffset);
      for (int i = 1; i <= 92; ++i) model_.Draw(DrawPageOffset, now.x[p][i], now.y[p][i], now.sprite[i]);
    }
    last_ = now;
    const bool matches = model_.Matches();
    if (!matches) model_.Take();
    return matches;
  }
  PlaneModel model_;
  BallsDrawn last_;
};

void BallsOnly() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareBallScene();
  SetMode320x200();
  TraceScene("balls");
  BallScene();
}

// The iterations 1, 2, ... and the closing 0, the scene run from the seed with the key script.
std::vector<Iteration> RunBalls(const std::string& script, uint32_t seed) {
  IterationRecorder host(OptionsWithKeys(script));
  // Their values at program start.
  BallFrameCount = 1000;
  MorphActive = false;
  MorphStepsLeft = 50;
  ShapeSelector = 1;
  // The scene sets these itself before its first frame.
  BallSpinX = BallSpinY = BallSpinZ = 5;
  BallPageIndex = 1;
  RunUnderHost(host, BallsOnly, seed);
  const std::vector<Iteration>& its = host.iterations;
  for (size_t i = 0; i + 1 < its.size(); ++i) EXPECT_EQ(its[i].number, i + 1);
  if (!its.empty()) {
    EXPECT_EQ(its.back().number, 0u);
  }
  return its;
}

// What a picture decode leaves in the background page: the picture's pixels plus 128.
std::vector<uint8_t> PagePixels(uint16_t page) {
  std::vector<uint8_t> pixels;
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) pixels.push_back(PagePixel(page, x, y));
  }
  return pixels;
}

void DecodeIntoPageZero() {
  SetMode320x200();
  Palette palette{};
  DrawPageOffset = 0;
  DecodePicture(BallPictureData, palette, 128);
}

TEST(BallRun, AThousandIterationsWithThreeMorphsBorderColoursAndAClosingFade) {
  const uint32_t seed = 0;
  const std::vector<Iteration> its = RunBalls("", seed);
  const std::vector<uint8_t> background = PagePixels(kBallBackgroundPage);
  ASSERT_EQ(its.size(), 1001u);
  auto at = [&its](int n) -> const Iteration& { return its[static_cast<size_t>(n - 1)]; };
  const Colours colours = BallColours();
  EXPECT_EQ(at(1).dac, colours) << "faded down from white to the scene's palette";

  // While the caption stands still at one depth, the two sorts of a frame give the numbering
  // back; once it turns, the numbers mix the colours.
  std::array<uint8_t, 93> groups{};
  for (int i = 1; i <= 92; ++i) groups[i] = static_cast<uint8_t>(i <= 29 ? 1 : i <= 44 ? 2 : i <= 69 ? 3 : 4);
  EXPECT_EQ(at(1).colour, groups);
  EXPECT_EQ(at(102).colour, groups);
  EXPECT_NE(at(302).colour, groups);

  // The morphs: '+' in iterations 301, 551 and 801, 50 moving frames and a closing one each.
  for (int n = 1; n <= 1000; ++n) {
    const bool morphing = (n >= 302 && n <= 351) || (n >= 552 && n <= 601) || (n >= 802 && n <= 851);
    EXPECT_EQ(at(n).morphing, morphing) << "iteration " << n;
    EXPECT_EQ(at(n).shape, n <= 301 ? 1 : n <= 551 ? 2 : n <= 801 ? 3 : 4) << "iteration " << n;
  }

  // The spins: still until iteration 102, then the random commands, clamped to -5 ... 5; the
  // automatic '+' takes the place of the command drawn in its iteration.
  const std::vector<char> commands = RandomCommands(seed);
  int16_t spin[3] = {};
  int changes = 0;
  for (int n = 1; n <= 1000; ++n) {
    for (int a = 0; a < 3; ++a) ASSERT_EQ(at(n).spin[a], spin[a]) << "iteration " << n << ", axis " << a;
    if (commands[n] == 0 || n == 301 || n == 551 || n == 801) continue;
    ++changes;
    const int k = commands[n] - '1';
    const int axis = k < 2 ? 1 : k < 4 ? 2 : 0;  // '1' '2' y, '3' '4' z, '5' '6' x
    spin[axis] = static_cast<int16_t>(std::clamp(spin[axis] + (k % 2 == 0 ? 2 : -2), -5, 5));
  }
  EXPECT_GT(changes, 150);

  // The pages: each frame shows the page the frame before drew, draws the other one with
  // its own page index (0 for 20800), erases there the balls of two frames before and, in
  // morph frames, copies the whole background over it; the introduction leaves the caption
  // over the backdrop in both pages.
  for (size_t k = 0; k < its.size(); ++k) {
    const int n = static_cast<int>(k) + 1;  // the closing record counts as iteration 1001
    const Iteration& it = its[k];
    EXPECT_TRUE(it.asModelled) << "video memory as iteration " << n << " begins";
    EXPECT_EQ(it.drawnPage, n % 2 == 0 ? 20800 : 1600) << "iteration " << n;
    EXPECT_EQ(it.pageIndex, it.drawnPage == 20800 ? 0 : 1) << "iteration " << n;
    EXPECT_EQ(it.shownPage, n == 1 ? 1600 : 22400 - it.drawnPage) << "iteration " << n;
  }

  // The border: entry 0 from the frame count after each of iterations 1-936.
  EXPECT_EQ(std::vector<uint8_t>(at(2).dacBytes, at(2).dacBytes + 3), (std::vector<uint8_t>{231, 243, 206}));
  EXPECT_EQ(std::vector<uint8_t>(at(2).dac.begin(), at(2).dac.begin() + 3), (std::vector<uint8_t>{39, 51, 14}));
  for (int n = 1; n <= 936; ++n) EXPECT_EQ(at(n + 1).dac, WithBorder(colours, 1000 - n)) << "after iteration " << n;
  // The closing fade from the scene's palette, one step per iteration 937-1000, each after
  // a retrace of its own.
  for (int n = 937; n <= 1000; ++n) {
    const Iteration& next = its[static_cast<size_t>(n)];
    EXPECT_EQ(next.dac, Down(colours, n - 936)) << "after iteration " << n;
    EXPECT_GE(next.displayFrames - at(n).displayFrames, 2u) << "iteration " << n;
  }
  EXPECT_EQ(its.back().dac, Colours{});

  // The background page still holds the whole picture, 128 above its own colours.
  EXPECT_EQ(*std::max_element(background.begin(), background.end()), 202);
  EXPECT_EQ(*std::min_element(background.begin(), background.end()), 128);
  RunRecorded(DecodeIntoPageZero);
  EXPECT_TRUE(PagePixels(0) == background);
}

TEST(BallRun, EscStartsTheFadeFromTheScreenUnlessTheKeyIsReplaced) {
  // A seed whose random commands replace the key in iteration 450 but not in 500; iteration
  // 301 takes the first automatic '+'.
  uint32_t seed = 0;
  while (!(RandomCommands(seed)[450] != 0 && RandomCommands(seed)[500] == 0)) ++seed;
  const std::vector<Iteration> its = RunBalls("esc@balls#301,esc@balls#450,esc@balls#500", seed);
  ASSERT_EQ(its.size(), 564u) << "the loop ends 63 iterations after the Esc that counts";
  auto at = [&its](int n) -> const Iteration& { return its[static_cast<size_t>(n - 1)]; };
  // Each key arrives as its iteration begins and is read in it.
  for (const int n : {301, 450, 500}) EXPECT_FALSE(at(n + 1).keyWaiting) << "read in iteration " << n;
  EXPECT_TRUE(at(302).morphing) << "the '+' won over the Esc";
  EXPECT_EQ(at(451).dac, WithBorder(BallColours(), 1000 - 450));
  // The fade starts in iteration 500 from the colours on the screen, border included.
  const Colours screen = at(500).dac;
  EXPECT_EQ(screen, WithBorder(BallColours(), 501));
  for (int k = 1; k <= 63; ++k) EXPECT_EQ(at(500 + k).dac, Down(screen, k)) << "fade step " << k;
  EXPECT_EQ(its.back().dac, Colours{});
}

}  // namespace
