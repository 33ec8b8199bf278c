/*
 * Runs one frame of a scene of perspective dots on two video pages. DotFrame shows the page
 * finished in the previous frame, then erases and redraws the dots on the hidden one. Plot records
 * each pixel it sets in that page's erase list, and EraseDots uses the list two frames later, when
 * the same page is hidden again. Input and the script run last, so the shifts and angles they
 * change show in the next frame's drawing.
 */
#include "data/embedded.h"
#include "maths/arithmetic.h"
#include "maths/random.h"
#include "platform/pc.h"
#include "rotation/spin.h"
#include "scenes/box/box.h"
#include "scenes/dots/dot_scene.h"
#include "scenes/dots/dots.h"
#include "video/centi_clock.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

PathEntry PathOffsets = {};

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kReadMapSelect = 0x04;
constexpr uint8_t kMapMask = 0x02;
constexpr int16_t kMaxSpin = 8;
// 360 itself stays: it is a valid table index.
constexpr int16_t kLastAngle = 360;
// The woven picture's place; stars keep off it while it is being woven.
constexpr int16_t kWindowX = 128;
constexpr int16_t kWindowY = 68;
constexpr int16_t kWindowSize = 64;

EraseList& ListOf(uint16_t page) { return DotEraseList[page / kDotPageOffsets[1]]; }

// The low 15 bits of t as a signed number: the star field is a space of 32768 units per axis.
int16_t Low15(int16_t t) { return static_cast<int16_t>(static_cast<int16_t>(t << 1) >> 1); }

int16_t Perspective(int16_t t, int16_t d) { return static_cast<int16_t>(Div(4 * Low15(t), d)); }

// The mask wraps the depth into 0-32767, so the divisor runs from 4 to 1023 + 4 = 1027 and can't
// be zero, even for a negative sum.
int16_t DepthDivisor(int16_t depth) { return static_cast<int16_t>(((depth & 0x7FFF) >> 5) + 4); }

bool OnScreen(int16_t column, int16_t row) { return row >= 0 && row < 200 && column >= 0 && column < 320; }

bool OnWindow(int16_t column, int16_t row) {
  return column >= kWindowX && column < kWindowX + kWindowSize && row >= kWindowY && row < kWindowY + kWindowSize;
}

// Test before write: a pixel already set (by a dot, the window, the box or the opening's white)
// keeps its colour and the dot is not recorded. Expects Read Map Select and Map Mask indexed.
void Plot(uint16_t page, EraseList& list, int16_t column, int16_t row, uint8_t colour) {
  // Four neighbouring pixels share one address, one per plane: column 162 is byte 40 of its row,
  // plane 2.
  const auto offset = static_cast<uint16_t>(RowOffsetTable[row] + column / 4);
  const auto plane = static_cast<uint8_t>(column % 4);
  PortOut(kGraphicsIndex + 1, plane);
  const auto at = static_cast<uint16_t>(page + offset);
  if (VideoRead(at) != 0) return;
  const auto mask = static_cast<uint8_t>(1 << plane);
  PortOut(kSequencerIndex + 1, mask);
  VideoWrite(at, colour);
  // The list can't overflow: DrawDots empties it first, and each of the 502 stars and 484 points
  // adds at most one of its 986 records.
  list.records[list.count++] = {offset, mask};
}

void DrawStars(uint16_t page, EraseList& list) {
  for (Star& s : StarField) {
    // A star that passes the viewer wraps to the far end: depth 100 becomes -300, masked to 32468.
    s.depth = static_cast<uint16_t>((s.depth + StarSpeed) & 0x7FFF);
    const int16_t d = DepthDivisor(static_cast<int16_t>(s.depth + PathOffsets.depth));
    const auto vertical = static_cast<int16_t>(s.vertical + PathOffsets.vertical);
    const auto horizontal = static_cast<int16_t>(s.horizontal + PathOffsets.horizontal);
    const auto row = static_cast<int16_t>(100 + Perspective(vertical, d));
    const auto column = static_cast<int16_t>(160 + Perspective(horizontal, d));
    if (!OnScreen(column, row)) continue;
    if (DotState == 6 && OnWindow(column, row)) continue;
    // d - 4 is 0-1023, so the colour falls from 15 nearest to 0 from d = 964 on, where the pixel
    // is recorded but stays 0.
    Plot(page, list, column, row, static_cast<uint8_t>(15 - (d - 4) / 64));
  }
}

void DrawObject(uint16_t page, EraseList& list) {
  for (const Point3& p : DotPoints) {
    const int16_t d = DepthDivisor(static_cast<int16_t>(p.x + DotDepth));
    const auto row = static_cast<int16_t>(100 + DotShiftY + Perspective(p.y, d));
    const auto column = static_cast<int16_t>(160 + DotShiftX + Perspective(p.z, d));
    if (!OnScreen(column, row)) continue;
    // Nearer points get other greys, not brighter ones: the level order of the greys is scrambled.
    const auto level = static_cast<uint16_t>(DotDepth / 8 - d - 4);
    Plot(page, list, column, row, static_cast<uint8_t>(64 + ((level / 64) ^ 15)));
  }
}

// Turns the points in place from the unrotated state DotFrame restores each frame, so the angles
// are totals and rounding errors don't build up. The order y, z, x matters, since rotations don't
// commute.
void RotateObject() {
  SetRotationAngle(DotAngleY);
  RotateY(kObjectPoints, DotPoints);
  SetRotationAngle(DotAngleZ);
  RotateZ(kObjectPoints, DotPoints);
  SetRotationAngle(DotAngleX);
  RotateX(kObjectPoints, DotPoints);
}

void StepPath() {
  PathOffsets = CameraPath[PathIndex];
  if (++PathIndex > kPathEntries - 1) PathIndex = 0;
}

// Both pages get the same column, so the window stays whole under the page flipping.
void WeaveIntoBothPages() {
  // Lowered before use, so 64 gives column 63 and the last call column 0. DotNextPage already
  // names the page just drawn, so the shown page gets the column first.
  --DotCounter;
  DrawPageOffset = static_cast<uint16_t>(kDotPageOffsets[1] - DotNextPage);
  WeaveWindow(kWindowX, kWindowY, kWindowSize, kWindowSize, static_cast<int16_t>(DotCounter), BoxTexturesData);
  DrawPageOffset = static_cast<uint16_t>(kDotPageOffsets[1] - DrawPageOffset);
  WeaveWindow(kWindowX, kWindowY, kWindowSize, kWindowSize, static_cast<int16_t>(DotCounter), BoxTexturesData);
}

// An Esc the box took comes first; the keyboard is read only while the scene may still end by it.
void KeyStep(bool& endFlag) {
  uint8_t key = 0;
  if (BoxHandedOnEsc) {
    BoxHandedOnEsc = false;
    key = kEsc;
  } else if (!endFlag && BiosKeyWaiting()) {
    key = static_cast<uint8_t>(BiosReadKey());
  }
  if (key == kEsc) endFlag = true;
  if (key == '*') ++DotState;
  if (endFlag) DotState = 20;
  // The random command replaces the key only after Esc and '*' have acted on the state, so neither
  // is lost, though the spin stop of '*' can be.
  if (RandomBelow(5) == 0) key = static_cast<uint8_t>('1' + RandomBelow(6));
  ApplyDotCommand(key);
}

}  // namespace

// VGA takes up a new start address at retrace, so waiting for the next one gets the old page off
// the screen before DotFrame erases it. For page 16384 (0x4000) the words are 0x400C and 0x000D,
// register index in the low byte.
void FlipDotPage(uint16_t page) {
  WaitStatus(kStatusVerticalRetrace, false);
  DotShownPage = page;
  PortOutWord(kCrtcIndex, static_cast<uint16_t>(0x0C | (page & 0xFF00)));
  PortOutWord(kCrtcIndex, static_cast<uint16_t>(0x0D | (page << 8)));
  WaitStatus(kStatusVerticalRetrace, true);
}

void EraseDots(uint16_t page) {
  const EraseList& list = ListOf(page);
  PortOut(kSequencerIndex, kMapMask);
  for (uint16_t i = 0; i < list.count; ++i) {
    PortOut(kSequencerIndex + 1, list.records[i].planeMask);
    VideoWrite(static_cast<uint16_t>(page + list.records[i].offset), 0);
  }
}

void DrawDots(uint16_t page) {
  EraseList& list = ListOf(page);
  list.count = 0;
  PortOut(kGraphicsIndex, kReadMapSelect);
  PortOut(kSequencerIndex, kMapMask);
  // Stars go first, so they keep any pixel an object point also hits.
  DrawStars(page, list);
  if (DotObjectVisible) DrawObject(page, list);
}

void WeaveWindow(int16_t x, int16_t y, int16_t width, int16_t height, int16_t column, const uint8_t* picture) {
  for (int16_t i = 0; i < height; ++i) {
    if (i % 2 == 0) {
      PutPixel(static_cast<uint16_t>(x + column), static_cast<uint16_t>(y + i), picture[column + width * i]);
    } else {
      // With height 64, i = 1 gives row 63 and i = 63 gives row 1, so each odd row is met once;
      // this needs an even height.
      const int r = height - i;
      const int u = width - 1 - column;
      PutPixel(static_cast<uint16_t>(x + u), static_cast<uint16_t>(y + r), picture[u + width * r]);
    }
  }
}

void ApplyDotCommand(uint8_t key) {
  switch (key) {
    case '1': AddSpin(DotSpinY, 2); break;
    case '2': AddSpin(DotSpinY, -2); break;
    case '3': AddSpin(DotSpinZ, 2); break;
    case '4': AddSpin(DotSpinZ, -2); break;
    case '5': AddSpin(DotSpinX, 2); break;
    case '6': AddSpin(DotSpinX, -2); break;
    case 'd': DotState = 5; break;
    case '*': DotSpinY = DotSpinZ = DotSpinX = 0; break;
    default: break;
  }
  DotSpinY = ClampedSpin(DotSpinY, kMaxSpin);
  DotSpinZ = ClampedSpin(DotSpinZ, kMaxSpin);
  DotSpinX = ClampedSpin(DotSpinX, kMaxSpin);
  DotAngleY = TurnedAngle(DotAngleY, DotSpinY, kLastAngle);
  DotAngleZ = TurnedAngle(DotAngleZ, DotSpinZ, kLastAngle);
  DotAngleX = TurnedAngle(DotAngleX, DotSpinX, kLastAngle);
}

void DotFrame(bool& endFlag) {
  FlipDotPage(DotNextPage);
  if (DotObjectVisible) RotateObject();
  StepPath();
  const auto hidden = static_cast<uint16_t>(DotShownPage ^ kDotPageOffsets[1]);
  EraseDots(hidden);
  DrawDots(hidden);
  DotNextPage = static_cast<uint16_t>(kDotPageOffsets[1] - DotNextPage);
  // State 5 sets the counter to 64, so weaving ends well within the 200 steps of state 6's slide.
  if (DotState == 6 && DotCounter != 0) WeaveIntoBothPages();
  if (BoxActive) BoxFrame();
  CopyBytes(DotPointsBackup, DotPoints, sizeof DotPoints);
  KeyStep(endFlag);
  DotScriptStep(endFlag);
  if (!Unpaced) WaitSinceMark(1);
}
