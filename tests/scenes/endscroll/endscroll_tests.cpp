// The end scroller: glyph rows and text lines scrolled in through the 64 KiB ring, then the
// whole scene on its own machine, every scrolled frame compared with the text and font, and
// the closing text page with the console left for later output.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/default_palettes.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/endscroll/endscroll.h"
#include "scenes/endscroll/endscroll_closing.h"
#include "scenes/endscroll/endscroll_lines.h"
#include "scenes/water/water.h"
#include "scenes/water/water_messages.h"
#include "scenes/water/water_scene.h"
#include "shell/keyboard_filter.h"
#include "video/palette.h"
#include "video/primitives.h"
#include "video/video_modes.h"
#include "video_test_support.h"
#include "water_test_support.h"

namespace {

using Row = std::array<uint8_t, 320>;
using Colours = std::array<uint8_t, 768>;

// The 320-pixel row that glyph row r of an entry puts on the screen: the centred glyphs,
// 0 elsewhere; a length above 8 counts as 8.
Row EntryRow(const uint8_t* entry, int r) {
  Row row{};
  const int n = std::min<int>(entry[0], 8);
  const int x0 = 160 - 36 * n / 2;
  for (int j = 0; j < n; ++j) {
    const uint8_t c = entry[1 + j];
    if (c == ' ') continue;
    std::memcpy(&row[x0 + 36 * j], ScrollFontData + (c - 'A') * 1296 + r * 36, 36);
  }
  return row;
}

void Setup480(uint16_t page) {
  SetMode320x200();  // clears all of video memory, as the show's previous mode set did
  SetMode320x480();
  for (uint16_t y = 0; y <= 500; ++y) RowOffsetTable[y] = static_cast<uint16_t>(y * 80);
  DrawPageOffset = page;
}

// Every byte of every plane set to colour, through the VGA.
void FillVideoMemory(uint8_t colour) {
  PortOutWord(0x3C4, 0x0F02);
  for (uint32_t offset = 0; offset < 65536; offset += 2) VideoWriteWord(static_cast<uint16_t>(offset), static_cast<uint16_t>(colour * 257));
}

TEST(EndScrollLines, GlyphRowWritesAllThirtySixBytesUnlessItWouldPassOffset65535) {
  struct Case {
    uint16_t x;
    uint8_t code;
    uint16_t row;
    bool drawn;
  };
  const Case cases[] = {{0, 'A', 0, true}, {70, 'Q', 17, true}, {283, 'X', 35, true}, {65500, 'M', 20, true}, {65501, 'M', 20, false}};
  for (const Case& c : cases) {
    static Case current;
    current = c;
    RunRecorded([] {
      Setup480(1000);
      FillVideoMemory(9);
      DrawGlyphRow(ScrollFontData, current.x, 7, current.code, current.row);
    });
    const uint8_t* bytes = ScrollFontData + (c.code - 'A') * 1296 + c.row * 36;
    unsigned changed = 0;
    for (unsigned i = 0; i < 36; ++i) {
      const uint16_t x = static_cast<uint16_t>(c.x + i);
      const uint8_t pixel = VideoPlaneByte(x % 4, static_cast<uint16_t>(1000 + 7 * 80 + x / 4));
      if (c.drawn) {
        EXPECT_EQ(pixel, bytes[i]) << "x " << c.x << ", pixel " << i;
      }
      changed += pixel != 9;
    }
    if (c.drawn) {
      EXPECT_EQ(CountPlaneBytesNot(9), changed) << "x " << c.x << ": nothing outside the 36 pixels";
      EXPECT_GT(changed, 0u) << "the fixture's glyph row has ink or background on a colour 9 screen";
    } else {
      EXPECT_EQ(CountPlaneBytesNot(9), 0u) << "x " << c.x;
    }
  }
}

// A line scrolled in from page offset D0 onto a screen of colour 5: the frames it shows, then
// the view once the line is complete.
struct LineCase {
  const char* name;
  std::array<uint8_t, 9> entry;
  uint16_t page;
};

LineCase CurrentLine;

void ScrollOneLine() {
  Setup480(CurrentLine.page);
  FillVideoMemory(5);
  ShowPage(DrawPageOffset);
  ScrollTextLine(CurrentLine.entry.data(), ScrollFontData);
  ShowPage(DrawPageOffset);
  ShowPage(DrawPageOffset);
}

TEST(EndScrollLines, ALineRisesOneRowPerFrameAndLandsCentredAtTheBottomOfTheView) {
  const LineCase cases[] = {
      {"eight characters span 16-303", {8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 1000},
      {"five start at 70, a space clears its cell", {5, 'Q', 'U', ' ', 'T', 'E'}, 20000},
      {"an empty entry: 36 blank rows", {0}, 8000},
      {"a length above 8 counts as 8", {12, 'X', 'W', 'V', 'U', 'T', 'S', 'R', 'P'}, 40000},
      // Glyph row 18 is split at x = 184, at offset 65535 -> 0; the view wraps at the same point.
      {"across the wrap of the ring", {8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 25650},
  };
  for (const LineCase& c : cases) {
    CurrentLine = c;
    const RecordingHost host = RunRecorded(ScrollOneLine, true);
    // The frames from the ShowPage before the line on: its start, then one row more per frame.
    ASSERT_GE(host.frames.size(), 38u) << c.name;
    const std::vector<RecordedFrame> last(host.frames.end() - 38, host.frames.end());
    for (int i = 0; i < 38; ++i) {
      const uint16_t expected = static_cast<uint16_t>(c.page + 80 * std::max(0, i - 1));
      EXPECT_EQ(last[i].startAddress, expected) << c.name << ", frame " << i;
      EXPECT_EQ(last[i].mode, "320x480") << c.name;
    }
    for (int i = 1; i < 38; ++i) EXPECT_EQ(last[i].number, last[i - 1].number + 1) << c.name << ": one frame per row";
    const RecordedFrame& view = last.back();
    EXPECT_EQ(view.startAddress, static_cast<uint16_t>(c.page + 36 * 80)) << c.name;
    ASSERT_EQ(view.image.size(), 320u * 480u) << c.name;
    for (unsigned y = 0; y < 480; ++y) {
      Row expected;
      expected.fill(5);
      if (y >= 444) expected = EntryRow(c.entry.data(), static_cast<int>(y - 444));
      ASSERT_EQ(std::memcmp(&view.image[y * 320], expected.data(), 320), 0) << c.name << ", view row " << y;
    }
  }
}

// The scene on a machine of its own, after a 320x200 mode set as the water scene leaves it.
void EndOnly() {
  InstallKeyboardFilter();
  SetMode320x200();
  TraceScene("endscroll");
  EndScroller();
}

Colours Default256() {
  Colours p{};
  FillDefault256Palette(p.data());
  return p;
}

Colours Down(const Colours& from, int steps) {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(std::max<int>(from[k] - steps, 0));
  return p;
}

Colours Up(const Colours& target, int steps) {
  Colours p{};
  for (int k = 0; k < 768; ++k) p[k] = static_cast<uint8_t>(std::min<int>(target[k], steps));
  return p;
}

// The text mode's palette with the closing page's four colours.
Colours PageColours() {
  Colours p{};
  FillDefault64Palette(p.data());
  const int entries[4][4] = {{56, 40, 10, 60}, {60, 10, 10, 30}, {61, 10, 40, 30}, {62, 60, 30, 60}};
  for (const auto& e : entries) {
    for (int c = 0; c < 3; ++c) p[e[0] * 3 + c] = static_cast<uint8_t>(e[1 + c]);
  }
  return p;
}

// The rows the scroll has drawn, numbered from 1 in drawing order: row g is glyph row
// (g - 1) mod 36 of entry (g - 1) div 36 + 1, at 80 bytes past row g - 1. Rows not drawn are 0.
class ScrolledRows {
 public:
  explicit ScrolledRows(int lines) {
    rows.resize(static_cast<size_t>(lines) * 36);
    for (int g = 1; g <= lines * 36; ++g) rows[g - 1] = EntryRow(ScrollTextData + (g - 1) / 36 * 9, (g - 1) % 36);
  }
  const Row& operator[](long g) const { return g >= 1 && g <= static_cast<long>(rows.size()) ? rows[g - 1] : blank; }
  long Count() const { return static_cast<long>(rows.size()); }

 private:
  std::vector<Row> rows;
  Row blank{};
};

struct SceneFrame {
  uint64_t number = 0;
  uint64_t ns = 0;
  uint32_t marker = 0;
  std::string mode;
  uint16_t start = 0;
  Colours dac{};
  bool pageInTextMemory = false;
  bool viewAsScrolled = false;  // a 320x480 frame whose every row shows what the scroll put there
  int badRow = -1;
};

// The headless host with the scene's frames: for 320x480 frames, whether each of the 480 rows
// equals the scrolled row at the frame's start address.
class SceneRecorder : public HeadlessHost {
 public:
  SceneRecorder(const HostOptions& hostOptions, int lines) : HeadlessHost(hostOptions), scrolled(lines) {}
  bool WantsPixels() const override { return true; }
  bool WantsImage(const Frame&) const override { return true; }
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    if (MachineScene() != "endscroll") return;
    SceneFrame& f = frames.emplace_back();
    f.number = frame.number;
    f.ns = frame.timeNs;
    f.marker = MachineSceneFrame();
    f.mode = frame.mode;
    f.start = frame.startAddress;
    std::memcpy(f.dac.data(), frame.dac, 768);
    if (frame.mode == "720x400") {
      const TextScreen screen = MachineTextScreen();
      f.pageInTextMemory = std::memcmp(screen.cells, ClosingScreenData, sizeof screen.cells) == 0;
    }
    if (frame.mode == "320x480" && frame.image != nullptr) Compare(f, frame.image);
  }
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    keyWaiting.resize(std::max<size_t>(keyWaiting.size(), iteration + 1));
    keyWaiting[iteration] = BiosKeyboardHasKey();
  }

  std::vector<SceneFrame> frames;
  std::vector<bool> keyWaiting;  // by iteration

 private:
  // Start address s shows rows g = p + y - 479, p the rows scrolled since 48,000, with
  // 48,000 + 80p = s mod 65,536. Such p repeat every 4,096 rows, and the view moves on by 1 or
  // 8 rows a frame, so the next p from the last one is the frame's.
  void Compare(SceneFrame& f, const uint8_t* image) {
    if (f.marker >= 2) scrolling = true;
    if (!scrolling) return;
    long p = lastPosition;
    while (static_cast<uint16_t>(48000 + 80 * p) != f.start && p < lastPosition + 4096) ++p;
    for (int y = 0; y < 480; ++y) {
      if (std::memcmp(image + y * 320, scrolled[p + y - 479].data(), 320) != 0) {
        f.badRow = y;
        return;
      }
    }
    f.viewAsScrolled = true;
    lastPosition = p;
  }

  ScrolledRows scrolled;
  bool scrolling = false;
  long lastPosition = 0;
};

struct SceneRun {
  std::vector<SceneFrame> frames;
  std::vector<bool> keyWaiting;
  ConsoleState console;
  TextScreen screen;
  Colours dac{};
};

SceneRun RunEndScroller(const std::string& script, int lines) {
  SceneRecorder host(OptionsWithKeys(script), lines);
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  const int exitCode = RunProgram(config, EndOnly);
  std::string error;
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  EXPECT_EQ(exitCode, 0);
  SceneRun run;
  run.frames = std::move(host.frames);
  run.keyWaiting = std::move(host.keyWaiting);
  run.console = MachineConsoleState();
  run.screen = MachineTextScreen();
  std::memcpy(run.dac.data(), Dac.colours, 768);
  return run;
}

// The 320x480 mode's frame: 800 dots by 527 lines at 25.175 MHz.
constexpr uint64_t kTallFrameNs = 800ull * 527 * 1'000'000'000 / 25'175'000;

// Lines scrolled in, then 60 scroll-away frames, each iteration one frame at the mode's rate
// with its start address; every 320x480 frame shows the scrolled rows seamlessly; then the
// page faded in in text mode, copied in while black, and the console at the page's bottom line.
void ExpectScrollAndPage(const SceneRun& run, int lines, const std::string& what) {
  const uint32_t rows = static_cast<uint32_t>(lines) * 36;
  const uint32_t iterations = rows + 60;
  ASSERT_EQ(run.keyWaiting.size(), iterations + 1) << what;
  std::vector<const SceneFrame*> byMarker(iterations + 1, nullptr);
  const SceneFrame* after = nullptr;  // the frame that ends with the last ShowPage
  for (const SceneFrame& f : run.frames) {
    if (f.marker == 0) {
      if (byMarker[iterations] != nullptr && after == nullptr) after = &f;
      continue;
    }
    ASSERT_LE(f.marker, iterations) << what;
    EXPECT_EQ(byMarker[f.marker], nullptr) << what << ": one frame in iteration " << f.marker;
    byMarker[f.marker] = &f;
  }
  ASSERT_NE(after, nullptr) << what;
  byMarker[0] = after;
  // Iteration m + 1 shows the start address that ShowPage m set: 48,000 + 80 (m - 1) while
  // the lines scroll in, then 8 rows more per scroll-away step.
  auto position = [rows](uint32_t m) { return m <= rows ? m - 1 : rows + 8 * (m - rows); };
  for (uint32_t n = 2; n <= iterations + 1; ++n) {
    const SceneFrame* f = byMarker[n <= iterations ? n : 0];
    ASSERT_NE(f, nullptr) << what << ": iteration " << n;
    const SceneFrame* before = byMarker[n - 1];
    EXPECT_EQ(f->start, static_cast<uint16_t>(48000 + 80 * position(n - 1))) << what << ": iteration " << n;
    EXPECT_EQ(f->mode, "320x480") << what;
    EXPECT_TRUE(f->viewAsScrolled) << what << ": iteration " << n << ", first wrong row " << f->badRow;
    EXPECT_EQ(f->number, before->number + 1) << what << ": iteration " << n;
    EXPECT_NEAR(static_cast<double>(f->ns - before->ns), static_cast<double>(kTallFrameNs), 1000.0) << what;
  }
  Colours scrollColours = Default256();
  for (const int e : {153, 154}) scrollColours[e * 3] = scrollColours[e * 3 + 1] = scrollColours[e * 3 + 2] = 0;
  EXPECT_EQ(byMarker[1]->dac, scrollColours) << what;
  EXPECT_EQ(after->dac, scrollColours) << what;

  // Text mode: the mode set's default colours until BlackPalette's retrace (the frame of the
  // mode set and at most one more), black, then the page faded in 63 steps; the last frame is
  // seen before the last step. The page is in text memory before anything but black shows it.
  Colours textDefault{};
  FillDefault64Palette(textDefault.data());
  std::vector<Colours> fade;
  int defaultFrames = 0;
  bool textStarted = false;
  for (const SceneFrame& f : run.frames) {
    if (&f <= after) continue;
    if (f.mode != "720x400") {
      EXPECT_FALSE(textStarted) << what;
      continue;
    }
    textStarted = true;
    if (fade.empty() && f.dac == textDefault) {
      ++defaultFrames;
      continue;
    }
    if (fade.empty() || fade.back() != f.dac) fade.push_back(f.dac);
    if (f.dac != Colours{}) {
      EXPECT_TRUE(f.pageInTextMemory) << what << ": frame " << f.number;
    }
  }
  EXPECT_LE(defaultFrames, 2) << what;
  const Colours page = PageColours();
  ASSERT_EQ(fade.size(), 63u) << what;
  for (int k = 0; k < 63; ++k) EXPECT_EQ(fade[k], Up(page, k)) << what << ", fade step " << k;
  EXPECT_EQ(run.dac, page) << what;
  EXPECT_TRUE(run.screen.textMode) << what;
  EXPECT_EQ(std::memcmp(run.screen.cells, ClosingScreenData, sizeof run.screen.cells), 0) << what;
  EXPECT_EQ(run.console.cursorRow, 18) << what;
  EXPECT_EQ(run.console.cursorColumn, 0) << what;
  EXPECT_EQ(run.console.textAttr, 7) << what;
}

TEST(EndScrollRun, KeysTypedBeforeAreDiscardedAndAllLinesScrollThroughTheRingThenThePage) {
  const SceneRun run = RunEndScroller("a@0,esc@0,esc@0", 143);
  ExpectScrollAndPage(run, 143, "typed ahead");
  EXPECT_FALSE(run.keyWaiting[1]);
  // The palette left by the mode set fades out over 64 retraces before anything else.
  std::vector<Colours> fade;
  for (const SceneFrame& f : run.frames) {
    if (fade.empty() || fade.back() != f.dac) fade.push_back(f.dac);
    if (f.dac == Colours{}) break;
  }
  ASSERT_EQ(fade.size(), 64u);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(fade[k], Down(Default256(), k)) << "fade-out step " << k;
}

TEST(EndScrollRun, EscFinishesTheLineItFoundWaitingThenScrollsAwayAndShowsThePage) {
  const struct {
    const char* script;
    int lines;
    uint32_t pressedAt;  // the first iteration that starts with the key waiting
  } cases[] = {
      {"esc@endscroll#100", 4, 101},  // during line 3: read when line 4 starts
      {"esc@endscroll+0.5s", 1, 0},   // during the fade-out, after the discard: line 1 reads it
  };
  for (const auto& c : cases) {
    const SceneRun run = RunEndScroller(c.script, c.lines);
    ExpectScrollAndPage(run, c.lines, c.script);
    const uint32_t readAt = static_cast<uint32_t>(c.lines - 1) * 36 + 1;
    for (uint32_t i = 1; i < run.keyWaiting.size(); ++i) {
      EXPECT_EQ(run.keyWaiting[i], c.pressedAt != 0 && i >= c.pressedAt && i < readAt) << c.script << ", iteration " << i;
    }
  }
}

TEST(EndScrollClosing, LaterOutputIsLightGreyOnTheConsolesBackgroundWithoutBlink) {
  // Blinking yellow on blue before the page.
  RunRecorded([] {
    ConsoleSetTextAttr(0x9E);
    ShowClosingScreen();
  });
  EXPECT_EQ(MachineConsoleState().textAttr, 0x17);
}

// The water scene ended by Esc, then the end scroller, as the show runs them: the machine
// stops once the scroll has begun.
void WaterThenEnd() {
  InstallKeyboardFilter();
  RotationStartup();
  PrepareWater();
  TraceScene("water");
  WaterScene();
  TraceScene("endscroll");
  EndScroller();
}

class HandOverRecorder : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  static constexpr int kStopped = 98;
  static constexpr uint32_t kScrolledFrames = 72;
  static constexpr uint64_t kDeadlineNs = 30'000'000'000;
  void OnScene(std::string_view name) override {
    HeadlessHost::OnScene(name);
    if (name == "endscroll") std::memcpy(left.data(), Dac.colours, 768);
  }
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    if (frame.timeNs > kDeadlineNs) MachineRequestStop(99);
    if (MachineScene() != "endscroll") return;
    Colours dac;
    std::memcpy(dac.data(), frame.dac, 768);
    if (fade.empty() || fade.back() != dac) fade.push_back(dac);
    if (frame.mode == "320x480") lineCompares.push_back(frame.lineCompare);
    if (MachineSceneFrame() >= kScrolledFrames) MachineRequestStop(kStopped);
  }
  Colours left{};  // the DAC as the water scene left it
  std::vector<Colours> fade;
  std::vector<uint16_t> lineCompares;
};

TEST(EndScrollRun, StartsFromThePaletteTheWaterLeftAtEscAndWithoutItsSplitScreen) {
  HandOverRecorder host(OptionsWithKeys("esc@water#100"));
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  WaterProgramStartValues();
  const int exitCode = RunProgram(config, WaterThenEnd);
  std::string error;
  host.Finish(exitCode, &error);
  ASSERT_EQ(exitCode, HandOverRecorder::kStopped) << "the scroll did not begin before the deadline";

  // Mid-scene: the mesh colours at full strength, the text colours part-way down their fade.
  EXPECT_EQ(host.left[125 * 3 + 1], 63);
  EXPECT_GT(host.left[240 * 3], 0);
  EXPECT_LT(host.left[240 * 3], 63);
  // The fade-out lowers that palette, not a fresh or a black one, to black in 63 steps.
  ASSERT_FALSE(host.fade.empty());
  EXPECT_EQ(host.fade.front(), host.left);
  ASSERT_GE(host.fade.size(), 64u);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(host.fade[k], Down(host.left, k)) << "fade-out step " << k;

  // The 320x480 mode set took the water's split line at 340 away: nothing below any of the
  // 480 scan lines shows offset 0.
  ASSERT_GE(host.lineCompares.size(), HandOverRecorder::kScrolledFrames);
  for (const uint16_t line : host.lineCompares) EXPECT_GE(line, 480) << "split line in the 320x480 view";
}

}  // namespace
