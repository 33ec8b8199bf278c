// The box overlay's frames on a fresh machine, without the star flight around them: the page
// each frame shows and the one it draws, the entry flash, the keys, the turning and the wave.
// One run is shared by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "data/embedded.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/box/box.h"
#include "scenes/box/box_columns.h"
#include "scenes/box/box_frame.h"
#include "scenes/dots/dots.h"
#include "video/primitives.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Colours = std::array<uint8_t, 768>;

constexpr int kFrames = 70;
constexpr int kWaveFrom = 41;
constexpr int kPhaseWrapFrame = 60;  // WavePhase is set to 4 before this frame
constexpr int kEscFrame = 30;
constexpr uint32_t kSeed = 12345;
constexpr uint8_t kBackground = 1;

struct Spins {
  int16_t x, y, z;
};

struct BoxRecord {
  uint64_t ns = 0;
  uint16_t drawPage = 0;
  std::vector<uint8_t> picture;  // the draw page as the frame left it, 320 x 200
  Colours dac{};
  Spins spins{};
  Spins angles{};
  int16_t wavePhase = 0;
  uint8_t fadeCount = 0;
  bool handedEsc = false;
  bool keyWaiting = false;
};

// Any colours far from the flash's blue.
Colours TestDotPalette() {
  Colours p{};
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i % 64);
    p[3 * i + 1] = static_cast<uint8_t>(i * 7 % 64);
    p[3 * i + 2] = static_cast<uint8_t>(i * 3 % 64);
  }
  return p;
}

// The command of each frame, from the seed, and the spins and angles after it, as a
// key-less run turns.
struct Turning {
  std::vector<uint8_t> command;
  std::vector<Spins> spins;
  std::vector<Spins> angles;
};

int16_t Clamp(int spin) { return static_cast<int16_t>(std::max(4, std::min(10, std::max(-10, spin)))); }

Turning ExpectedTurning(uint32_t seed) {
  auto below = [&seed](uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((uint64_t{seed} * n) >> 32);
  };
  Turning t;
  Spins s{4, 1, -3};
  Spins a{0, 0, 0};
  t.command.push_back(0);
  t.spins.push_back(s);
  t.angles.push_back(a);
  for (int n = 1; n <= kFrames; ++n) {
    const uint8_t key = below(5) == 0 ? static_cast<uint8_t>('1' + below(6)) : 0;
    const int change = key >= '1' && key <= '6' ? ((key - '1') % 2 == 0 ? 2 : -2) : 0;
    const int axis = key >= '1' && key <= '6' ? (key - '1') / 2 : -1;  // y, z, x
    s = {Clamp(s.x + (axis == 2 ? change : 0)), Clamp(s.y + (axis == 0 ? change : 0)),
         Clamp(s.z + (axis == 1 ? change : 0))};
    a = {static_cast<int16_t>((a.x + s.x) % 360), static_cast<int16_t>((a.y + s.y) % 360),
         static_cast<int16_t>((a.z + s.z) % 360)};
    t.command.push_back(key);
    t.spins.push_back(s);
    t.angles.push_back(a);
  }
  return t;
}

// The first frame from 10 on where a '1' read from the keyboard would change the turning.
int KeyFrameFor(const Turning& t) {
  for (int n = 10; n <= kFrames; ++n) {
    if (t.command[n] == 0 && t.spins[n - 1].y <= 8) return n;
  }
  return 0;
}

int KeyFrame = 0;
std::vector<BoxRecord> Records;

void TypeKey(uint8_t scanCode) {
  BiosKeyboardTakeScanCode(scanCode);
  BiosKeyboardTakeScanCode(static_cast<uint8_t>(scanCode | 0x80));
}

std::vector<uint8_t> PagePicture(uint16_t page) {
  std::vector<uint8_t> picture(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) picture[y * 320 + x] = PagePixel(page, x, y);
  }
  return picture;
}

void BoxFramesProgram() {
  SetMode320x200();
  RotationStartup();
  PrepareBox();
  const Colours dots = TestDotPalette();
  std::copy(dots.begin(), dots.end(), DotPalette.begin());
  BoxFadeCount = 63;  // its value at program start
  BoxWaveOn = false;
  BoxHandedOnEsc = false;
  RandomSeed = kSeed;
  for (const uint16_t page : {16384, 0}) {
    DrawPageOffset = page;
    FillRect(0, 0, 320, 200, kBackground);
  }
  ShowPage(0);
  for (int n = 1; n <= kFrames; ++n) {
    if (n == 1) {
      TypeKey(0x01);  // Esc and '2' wait when the flash begins
      TypeKey(0x03);
    }
    if (n == KeyFrame) TypeKey(0x02);  // '1'
    if (n == kEscFrame) TypeKey(0x01);
    if (n == kWaveFrom) BoxWaveOn = true;
    if (n == kPhaseWrapFrame) WavePhase = 4;
    BoxFrame();
    BoxRecord r;
    r.ns = MachineNowNs();
    r.drawPage = DrawPageOffset;
    r.picture = PagePicture(DrawPageOffset);
    std::memcpy(r.dac.data(), Dac.colours, 768);
    r.spins = {BoxSpinX, BoxSpinY, BoxSpinZ};
    r.angles = {BoxAngleX, BoxAngleY, BoxAngleZ};
    r.wavePhase = WavePhase;
    r.fadeCount = BoxFadeCount;
    r.handedEsc = BoxHandedOnEsc;
    r.keyWaiting = BiosKeyWaiting();
    Records.push_back(std::move(r));
    BoxHandedOnEsc = false;  // as the dot-object frame takes it
  }
  BoxWaveOn = false;
}

// Stops the machine once virtual time passes the deadline; the run then ends with its code.
class DeadlineHost : public RecordingHost {
 public:
  static constexpr uint64_t kDeadlineNs = 10'000'000'000;
  static constexpr int kPastDeadline = 99;
  void OnFrame(const Frame& frame) override {
    RecordingHost::OnFrame(frame);
    if (frame.timeNs > kDeadlineNs) MachineRequestStop(kPastDeadline);
  }
};

struct BoxRun {
  Turning turning;
  DeadlineHost host;
  int exitCode = -1;
  std::vector<BoxRecord> records;  // frame n at n - 1
};

const BoxRun& SharedRun() {
  static const BoxRun* run = [] {
    auto* r = new BoxRun;
    r->turning = ExpectedTurning(kSeed);
    KeyFrame = KeyFrameFor(r->turning);
    r->host.pixels = true;
    Records.clear();
    r->exitCode = RunOnMachine(r->host, BoxFramesProgram);
    r->records = std::move(Records);
    return r;
  }();
  return *run;
}

const BoxRecord& At(int n) {
  const BoxRun& run = SharedRun();
  if (run.records.size() < static_cast<size_t>(kFrames)) {
    ADD_FAILURE() << "the run ended after " << run.records.size() << " frames";
    static const BoxRecord kNone = [] {
      BoxRecord r;
      r.picture.assign(320 * 200, 0);
      return r;
    }();
    return kNone;
  }
  return run.records[static_cast<size_t>(n - 1)];
}

TEST(BoxRun, EachFrameDrawsThePageNotShownAndOnlyFinishedBoxesAreDisplayed) {
  const BoxRun& run = SharedRun();
  ASSERT_EQ(run.exitCode, 0) << "the frames ran past their deadline";
  ASSERT_EQ(run.records.size(), static_cast<size_t>(kFrames));
  for (int n = 1; n <= kFrames; ++n) EXPECT_EQ(At(n).drawPage, n % 2 == 1 ? 16384 : 0) << "frame " << n;
  std::vector<int> timesShown(kFrames + 1, 0);
  int compared = 0;
  for (const RecordedFrame& f : run.host.frames) {
    int latest = 0;  // the last box frame that finished drawing the page this frame shows
    for (int n = 1; n <= kFrames; ++n) {
      if (At(n).drawPage == f.startAddress && At(n).ns < f.timeNs) latest = n;
    }
    if (latest == 0) continue;
    ASSERT_EQ(f.image, At(latest).picture) << "display frame " << f.number << " shows box frame " << latest;
    ++timesShown[latest];
    ++compared;
  }
  // The program ends during the last frame, before the page of the one before it is scanned.
  for (int n = 1; n <= kFrames - 2; ++n) EXPECT_GE(timesShown[n], 1) << "box frame " << n << " is shown";
  EXPECT_GE(compared, kFrames - 2);
}

// The flash's blue nudged toward the scene's colours, steps times.
Colours Flash(int steps) {
  const Colours target = TestDotPalette();
  Colours p{};
  for (size_t k = 2; k < 768; k += 3) p[k] = 63;
  for (int s = 0; s < steps; ++s) {
    for (size_t k = 0; k < 768; ++k) {
      if (p[k] + 1 < target[k]) ++p[k];
      else if (p[k] - 1 > target[k]) --p[k];
    }
  }
  return p;
}

TEST(BoxRun, TheEntryFlashFadesFromBlueToWithinOneOfTheSceneColours) {
  for (int n = 1; n <= kFrames; ++n) {
    EXPECT_EQ(At(n).dac, Flash(std::min(n, 63))) << "frame " << n;
    EXPECT_EQ(At(n).fadeCount, std::max(63 - n, 0)) << "frame " << n;
  }
  const Colours target = TestDotPalette();
  for (size_t k = 0; k < 768; ++k) EXPECT_LE(std::abs(At(63).dac[k] - target[k]), 1) << k;
}

TEST(BoxRun, KeysWaitingAtTheFlashAreDropped_LaterEscIsHandedOnAndOtherKeysAreNot) {
  const BoxRun& run = SharedRun();
  ASSERT_NE(KeyFrame, 0);
  ASSERT_NE(KeyFrame, kEscFrame);
  for (int n = 1; n <= kFrames; ++n) {
    EXPECT_EQ(At(n).handedEsc, n == kEscFrame) << "frame " << n;
    EXPECT_FALSE(At(n).keyWaiting) << "frame " << n;
  }
  // Without the keys the box turns as the random commands alone turn it; each spin from
  // the first frame on within 4-10.
  for (int n = 1; n <= kFrames; ++n) {
    const Spins& s = At(n).spins;
    const Spins& a = At(n).angles;
    const Spins& es = run.turning.spins[n];
    const Spins& ea = run.turning.angles[n];
    EXPECT_TRUE(s.x == es.x && s.y == es.y && s.z == es.z) << "frame " << n << ": " << s.x << " " << s.y << " " << s.z;
    EXPECT_TRUE(a.x == ea.x && a.y == ea.y && a.z == ea.z) << "frame " << n;
    for (const int16_t spin : {s.x, s.y, s.z}) {
      EXPECT_GE(spin, 4) << "frame " << n;
      EXPECT_LE(spin, 10) << "frame " << n;
    }
  }
}

TEST(BoxRun, TheWavePhaseFallsByTwoAndComesBackTo320) {
  for (int n = 1; n < kPhaseWrapFrame; ++n) EXPECT_EQ(At(n).wavePhase, 320 - 2 * n) << "frame " << n;
  EXPECT_EQ(At(kPhaseWrapFrame).wavePhase, 2);
  EXPECT_EQ(At(kPhaseWrapFrame + 1).wavePhase, 320);
  EXPECT_EQ(At(kPhaseWrapFrame + 2).wavePhase, 318);
}

TEST(BoxRun, AtRestTheFirstFrameDrawsTheNearFaceOnly) {
  // Face 2 spans columns 121-198 between rows 61 and 139. Its first edge (u 0 to 63, v 0)
  // ends at the bottom and its third (v 63) at the top; u steps by 16128 / 78 = 206 per
  // column, v by -206 per row, over rows 61 to 137.
  const uint8_t* texture = BoxTexturesData + 4096;
  const std::vector<uint8_t>& picture = At(1).picture;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t expected = x >= 100 && x < 220 && y >= 20 && y < 180 ? 0 : kBackground;
      if (x >= 121 && x <= 198 && y >= 61 && y <= 137) {
        const int u = (x - 121) * 206 / 256;
        const int v = 63 + (y - 61) * -206 / 256;
        expected = texture[u + 64 * v];
      }
      ASSERT_EQ(picture[y * 320 + x], expected) << x << "," << y;
    }
  }
}

TEST(BoxRun, EveryPixelOfTheBoxLiesInsideTheClearedRectangle) {
  for (int n = 1; n <= kFrames; ++n) {
    const std::vector<uint8_t>& picture = At(n).picture;
    int box = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t p = picture[y * 320 + x];
        if (x < 100 || x >= 220 || y < 20 || y >= 180) {
          ASSERT_EQ(p, kBackground) << "frame " << n << " at " << x << "," << y;
        } else if (y == 179) {
          ASSERT_EQ(p, 0) << "frame " << n << " at " << x << "," << y;
        } else {
          ASSERT_TRUE(p == 0 || (p >= 150 && p <= 238)) << "frame " << n << " at " << x << "," << y;
          box += p != 0;
        }
      }
    }
    EXPECT_GT(box, 3000) << "frame " << n;
  }
}

}  // namespace
