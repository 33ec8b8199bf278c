#include "scenes/water/water_scene.h"

#include <cmath>
#include <numbers>

#include "data/embedded.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/water/water.h"
#include "scenes/water/water_mesh.h"
#include "scenes/water/water_messages.h"
#include "video/centi_clock.h"
#include "video/primitives.h"
#include "video/video_modes.h"

int16_t RockTable[201];
int16_t RockIndex = 1;
Palette WaterPalette{};
int16_t WindowRowStep = 0;
int16_t WindowColumnStep = 0;
int16_t SpinStep = 0;
int16_t FrameCount = 0;

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint16_t kFirstPage = 5000;
constexpr uint16_t kPageSum = 32000;  // the two pages at 5000 and 27000
// Scan line 340 of the double-scanned 200 rows: the page above row 170, the strip below.
constexpr int16_t kSplitLine = 340;
constexpr int16_t kLastTextFadeFrame = 637;
constexpr int16_t kLastFrame = 700;
constexpr int16_t kRockFrom = 440;

struct Message {
  int16_t frame;
  const char* text;
};
// In the order the script looks at them.
constexpr Message kMessages[] = {
    {420, "Don't Get SICK on this One..."},
    {61, "Sure..."},
    {121, "Even in two directions..."},
    {240, "Got the idea seen this before ..."},
    {300, "Ok, you're right and we're honest :this idea is originally by Pelican Arc"},
    {600, "But now, even good...  Yeah."},
};

void PrepareRockTable() {
  for (int i = 1; i <= 200; ++i) {
    RockTable[i] = static_cast<int16_t>(std::lround(50 * std::sin(2 * std::numbers::pi * i / 50) + 180));
  }
}

// Troughs dark blue, the rest of the mesh's blue ramp turned green, text red to violet.
void PrepareWaterPalette() {
  CopyBytes(HeightMapPaletteData, WaterPalette.data(), static_cast<uint16_t>(WaterPalette.size()));
  for (int n = 1; n <= 192; ++n) {
    uint8_t* rgb = &WaterPalette[n * 3];
    if (rgb[2] < 12) {
      rgb[0] = 0;
      rgb[1] = 0;
      rgb[2] = 30;
    } else {
      rgb[1] = rgb[2];
      rgb[2] = 0;
    }
  }
  for (int i = 0; i < 16; ++i) {
    uint8_t* rgb = &WaterPalette[(240 + i) * 3];
    rgb[0] = static_cast<uint8_t>(63 - i);
    rgb[1] = static_cast<uint8_t>(i);
    rgb[2] = static_cast<uint8_t>(i * i);
  }
}

// Only Esc counts; any other key waiting is taken and dropped.
uint8_t FrameKey() {
  if (!BiosKeyWaiting()) return 0;
  return static_cast<uint8_t>(BiosReadKey()) == kEsc ? kEsc : 0;
}

void Spin() {
  SpinAngle = static_cast<int16_t>(SpinAngle + SpinStep);
  if (SpinAngle < 0) SpinAngle = static_cast<int16_t>(SpinAngle + 360);
  if (SpinAngle >= 360) SpinAngle = static_cast<int16_t>(SpinAngle - 360);
}

// The window turns back once it has reached or passed an edge.
void MoveWindow() {
  WindowColumn = static_cast<int16_t>(WindowColumn + WindowColumnStep);
  WindowRow = static_cast<int16_t>(WindowRow + WindowRowStep);
  if (WindowColumn >= 177 || WindowColumn < 13) WindowColumnStep = static_cast<int16_t>(-WindowColumnStep);
  if (WindowRow >= 297 || WindowRow < 13) WindowRowStep = static_cast<int16_t>(-WindowRowStep);
}

void RunScript() {
  if (FrameCount == 60) ++WindowColumnStep;
  if (FrameCount == 120) ++WindowRowStep;
  if (FrameCount == 200) SpinStep = static_cast<int16_t>(SpinStep + 2);
  if (FrameCount > kRockFrom) {
    TiltAngle = RockTable[RockIndex];
    RockIndex = static_cast<int16_t>(RockIndex == 200 ? 1 : RockIndex + 1);
  }
  for (const Message& m : kMessages) {
    if (FrameCount == m.frame) ShowMessage(m.text);
  }
}

// One frame; returns Esc when the scene is to end after it.
uint8_t WaterFrame() {
  ++FrameCount;
  WaitSinceMark(2);
  ShowPage(DrawPageOffset);
  DrawPageOffset = static_cast<uint16_t>(kPageSum - DrawPageOffset);
  ClearPage();
  CopyBytes(MeshGrid, WorkGrid, sizeof WorkGrid);
  uint8_t key = FrameKey();
  Spin();
  DrawMesh();
  MoveWindow();
  BuildMeshGrid();
  RunScript();
  if (FrameCount <= kLastTextFadeFrame) {
    MessageFadeStep();
  } else {
    FadeOutStepNoWait(WaterPalette);
  }
  if (FrameCount == kLastFrame) key = kEsc;
  return key;
}

}  // namespace

void PrepareWater() {
  PrepareRockTable();
  FrameCount = 0;
  RockIndex = 1;
  WindowColumn = 142;
  WindowRow = 152;
  BuildQuadList();
  PrepareWaterPalette();
}

void WaterScene() {
  SetMode320x240();
  PrepareWater();
  ObjectOffsetY = 0;
  ObjectOffsetZ = 0;
  ObjectOffsetX = -10000;
  BlackPalette();
  ClockMark();
  WaitSinceMark(2);
  SetWriteMode0();
  SetMode320x200();
  SetWriteMode0();
  BlackPalette();
  SetSplitLine(kSplitLine);
  SpinAngle = 0;
  TiltAngle = 180;
  SpinStep = 0;
  DrawPageOffset = kFirstPage;
  ShowPage(kFirstPage);
  ShowMessage("This realy looks like water, but can onemove in here ?");
  // The first image, in grid order, into the page on screen while the palette is black.
  BuildMeshGrid();
  DrawMesh();
  FadeIn(WaterPalette);
  SortQuads();
  ClockMark();
  uint32_t iteration = 0;
  uint8_t key = 0;
  do {
    TraceSceneFrame(++iteration);
    key = WaterFrame();
  } while (key != kEsc);
  TraceSceneFrame(0);
}
