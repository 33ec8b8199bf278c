#include "scenes/dots/dots.h"

#include "platform/pc.h"
#include "scenes/dots/dot_scene.h"
#include "video/primitives.h"
#include "video/vga_ports.h"

int16_t DotState = 1;
uint16_t DotCounter = 0;
bool DotObjectVisible = true;
int16_t DotShiftX = 400;
int16_t DotShiftY = 0;
int16_t DotDepth = 18000;
bool BoxActive = false;
bool Unpaced = false;
bool BoxWaveOn = false;
int16_t DotAngleY = 0;
int16_t DotAngleZ = 0;
int16_t DotAngleX = 0;
int16_t DotSpinY = -3;
int16_t DotSpinZ = 4;
int16_t DotSpinX = 7;
uint16_t PathIndex = 1;
uint16_t DotNextPage = 0;
uint16_t DotShownPage = 0;
Point3 DotPoints[kObjectPoints];
Point3 DotPointsBackup[kObjectPoints];
EraseList DotEraseList[2];

namespace {

constexpr uint16_t kPageBytes = 16000;

// Colour 1 is white when the opening calls this: dots appear only where its wipe clears to 0.
void FillPageWithColour1(uint16_t page) {
  WriteIndexed(kSequencerIndex, 0x02, 0x0F);
  for (uint16_t i = 0; i < kPageBytes; i = static_cast<uint16_t>(i + 2)) {
    VideoWriteWord(static_cast<uint16_t>(page + i), 0x0101);
  }
}

}  // namespace

void PrepareDotScene() {
  ComputeDotTables();
  FillStarField();
  DotEraseList[0].count = 0;
  DotEraseList[1].count = 0;
  // The start-up text screen takes these colours until the opening scene goes black.
  BuildDotPalette();
  SetPalette(DotPalette);
  CopyBytes(DotObjectA, DotPoints, sizeof DotPoints);
  PathIndex = 1;
  CopyBytes(DotPoints, DotPointsBackup, sizeof DotPoints);
  DotAngleY = DotAngleZ = DotAngleX = 0;
  DotSpinY = -3;
  DotSpinZ = 4;
  DotSpinX = 7;
}

void ResetDotScene() {
  DotNextPage = 0;
  DotShownPage = 0;
  PathIndex = 1;
  for (const uint16_t page : kDotPageOffsets) FillPageWithColour1(page);
  DotState = 1;
}

void DotScene(bool singleFrame) {
  // The opening scene names its own single frames in the frame log.
  if (!singleFrame) TraceScene("dots");
  bool endFlag = singleFrame;
  uint32_t iteration = 0;
  do {
    if (!singleFrame) TraceSceneFrame(++iteration);
    DotFrame(endFlag);
  } while (!(endFlag && DotState == 20));
  if (!singleFrame) TraceSceneFrame(0);
}
