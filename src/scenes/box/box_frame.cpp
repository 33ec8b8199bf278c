/*
 * Draws one frame of the turning textured cube per BoxFrame call and then moves its motion on. Two
 * pages, at 0 and 16384, take turns: the one just drawn is shown and the box goes into the other.
 * The corners are turned, projected and scanned face by face before the random commands change the
 * spins and angles, so a command shows one frame later. PrepareBox must run first, as it fills the
 * geometry, the wave and the flash palette.
 */
#include "scenes/box/box_frame.h"

#include "maths/random.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "rotation/spin.h"
#include "scenes/box/box.h"
#include "scenes/box/box_columns.h"
#include "scenes/box/box_geometry.h"
#include "scenes/dots/dots.h"
#include "video/primitives.h"
#include "video/video_modes.h"

bool BoxHandedOnEsc = false;
int16_t BoxAngleX = 0;
int16_t BoxAngleY = 0;
int16_t BoxAngleZ = 0;
int16_t BoxSpinX = 4;
int16_t BoxSpinY = 1;
int16_t BoxSpinZ = -3;
uint8_t BoxFadeCount = 63;

namespace {

constexpr uint16_t kSecondPage = 16384;
constexpr uint8_t kEsc = 27;
constexpr int16_t kMaxSpin = 10;
constexpr int16_t kMinSpin = 4;
constexpr int16_t kLastAngle = 359;
constexpr int kMaxFaces = 3;

uint8_t BoxKey = 0;

void DiscardWaitingKeys() {
  while (BiosKeyWaiting()) BiosReadKey();
}

void EntryFlash() {
  if (BoxFadeCount == 0) return;
  // Keys typed before the overlay's first frame are thrown away once, so an old Esc cannot end it
  // at once.
  if (BoxFadeCount == 63) DiscardWaitingKeys();
  --BoxFadeCount;
  NudgePalette(FlashPalette, DotPalette);
}

void TurnBox() {
  // The angles are totals, not steps, so each turn starts from the unturned corners and rounding
  // errors cannot build up.
  CopyBytes(BoxVerticesBackup, BoxVertices, sizeof BoxVertices);
  RotateZYX(8, &BoxVertices[1], BoxAngleZ, BoxAngleY, BoxAngleX);
}

void DrawFace(int face) {
  ClearEdgeTable();
  for (int j = 0; j < 4; ++j) {
    // The fourth edge runs from corner 3 back to corner 0 and closes the outline.
    const int k = (j + 1) % 4;
    const BoxScreenPoint& a = BoxScreenPoints[BoxFaces[face][j]];
    const BoxScreenPoint& b = BoxScreenPoints[BoxFaces[face][k]];
    ScanEdge(a.column, a.row, b.column, b.row, CornerU[j], CornerV[j], CornerU[k], CornerV[k]);
  }
  OrderEdges();
  DrawTexturedColumns(BoxTextures[face]);
}

void DrawBoxFaces() {
  int drawn = 0;
  // A cube turns at most three faces to the eye and they do not cover each other, so no depth
  // order is needed.
  for (int face = 1; face <= 6 && drawn < kMaxFaces; ++face) {
    if (!FaceVisible(face)) continue;
    DrawFace(face);
    ++drawn;
  }
}

// The key read, if one is waiting, goes no further unless it is Esc; one time in five a
// random command follows.
void ReadBoxKey() {
  if (BiosKeyWaiting()) BoxKey = static_cast<uint8_t>(BiosReadKey());
  if (BoxKey == kEsc) BoxHandedOnEsc = true;
  BoxKey = 0;
  if (RandomBelow(5) == 0) BoxKey = static_cast<uint8_t>('1' + RandomBelow(6));
}

// Held within -10 to 10, then raised to 4 if below it: backward spins too.
int16_t Clamped(int16_t spin) {
  spin = ClampedSpin(spin, kMaxSpin);
  return spin < kMinSpin ? kMinSpin : spin;
}

void MoveWave() {
  WavePhase = static_cast<int16_t>(WavePhase - 2);
  // 320 is two wave periods of 160 columns, so going from 2 to 320 is seamless; column 319 then
  // reads entry 639, the table's last.
  if (WavePhase == 0) WavePhase = 320;
}

}  // namespace

void ApplyBoxCommand(uint8_t key) {
  switch (key) {
    case '1': AddSpin(BoxSpinY, 2); break;
    case '2': AddSpin(BoxSpinY, -2); break;
    case '3': AddSpin(BoxSpinZ, 2); break;
    case '4': AddSpin(BoxSpinZ, -2); break;
    case '5': AddSpin(BoxSpinX, 2); break;
    case '6': AddSpin(BoxSpinX, -2); break;
    default: break;
  }
  // This runs with key 0 too: without a command, the first frame turns the starting 1, -3 and 4
  // into 4, 4 and 4.
  BoxSpinX = Clamped(BoxSpinX);
  BoxSpinY = Clamped(BoxSpinY);
  BoxSpinZ = Clamped(BoxSpinZ);
  BoxAngleY = TurnedAngle(BoxAngleY, BoxSpinY, kLastAngle);
  BoxAngleZ = TurnedAngle(BoxAngleZ, BoxSpinZ, kLastAngle);
  BoxAngleX = TurnedAngle(BoxAngleX, BoxSpinX, kLastAngle);
}

void PrepareBox() {
  for (size_t k = 0; k < FlashPalette.size(); k += 3) {
    FlashPalette[k] = 0;
    FlashPalette[k + 1] = 0;
    FlashPalette[k + 2] = 63;
  }
  PrepareBoxGeometry();
  BoxAngleX = BoxAngleY = BoxAngleZ = 0;
  BoxSpinY = 1;
  BoxSpinZ = -3;
  BoxSpinX = 4;
  PrepareWave();
}

void BoxFrame() {
  ShowPage(DrawPageOffset);
  EntryFlash();
  DrawPageOffset = static_cast<uint16_t>(kSecondPage - DrawPageOffset);
  FillRect(100, 20, 220, 180, 0);
  TurnBox();
  ProjectBox();
  DrawBoxFaces();
  ReadBoxKey();
  ApplyBoxCommand(BoxKey);
  MoveWave();
}
