// The dot-object scene's own tables, state and frame steps. Coordinates: x is the depth axis,
// y the vertical and z the horizontal screen direction. The scene draws single pixels into two
// pages, at offsets 0 and 16384, and erases each page's dots through that page's erase list.
#pragma once

#include <cstdint>

#include "rotation/rotation.h"

constexpr uint16_t kDotPageOffsets[2] = {0, 16384};
constexpr int kObjectPoints = 484;
constexpr int kStars = 502;
constexpr int kPathEntries = 1251;
constexpr int16_t StarSpeed = -400;

struct Star {
  uint16_t depth;  // 0-32767
  int16_t vertical;
  int16_t horizontal;
};

struct PathEntry {
  int16_t depth;
  int16_t vertical;
  int16_t horizontal;
};

// A pixel the scene set: its byte offset within its page and its plane mask (1, 2, 4 or 8).
struct EraseRecord {
  uint16_t offset;
  uint8_t planeMask;
};

struct EraseList {
  EraseRecord records[kStars + kObjectPoints];
  uint16_t count;
};

// Coils wound round tori about the x axis; the 485th point repeats the first.
extern Point3 DotObjectA[kObjectPoints + 1];
extern Point3 DotObjectB[kObjectPoints + 1];
// One loop of the camera; the last entry repeats the first.
extern PathEntry CameraPath[kPathEntries];
extern Star StarField[kStars];
// The object rotated in place each frame, and the same object unrotated.
extern Point3 DotPoints[kObjectPoints];
extern Point3 DotPointsBackup[kObjectPoints];
// One list per page, by page index (offset 0, offset 16384).
extern EraseList DotEraseList[2];

extern uint16_t DotCounter;
extern bool DotObjectVisible;
extern int16_t DotShiftX;
extern int16_t DotShiftY;
extern int16_t DotDepth;
extern bool Unpaced;
// Degrees 0-360, and what each frame adds to them, -8-8.
extern int16_t DotAngleY;
extern int16_t DotAngleZ;
extern int16_t DotAngleX;
extern int16_t DotSpinY;
extern int16_t DotSpinZ;
extern int16_t DotSpinX;
// The next CameraPath entry, 0-1250, and the offsets the current frame took from the path.
extern uint16_t PathIndex;
extern PathEntry PathOffsets;
// The page to show at the start of the next frame, and the page shown now.
extern uint16_t DotNextPage;
extern uint16_t DotShownPage;

// The two objects and the camera path from their formulas.
void ComputeDotTables();
// Star records from RandomBelow: vertical, horizontal and depth of each star in turn.
void FillStarField();
// The palette rule: a blue-white star ramp, greys for the objects, the built-in ramps above 127.
void BuildDotPalette();

// Waits out a retrace under way, sets the start address, waits for the next retrace to begin.
void FlipDotPage(uint16_t page);
// Every pixel in the page's erase list back to 0, whatever was drawn there since.
void EraseDots(uint16_t page);
// Stars, then the object while it is visible, into the page where its pixel is 0; each one set
// is recorded in the page's fresh erase list.
void DrawDots(uint16_t page);
// One pixel per picture row at DrawPageOffset: even rows revealed from the right edge leftward,
// odd rows from the left edge rightward, one column per call.
void WeaveWindow(int16_t x, int16_t y, int16_t width, int16_t height, int16_t column, const uint8_t* picture);
// One frame: page flip, objects and stars, window, box, keys, script and pacing. endFlag set
// means the keyboard is not read and the frame parks the script in state 20.
void DotFrame(bool& endFlag);
// The script's step for the current DotState.
void DotScriptStep(bool& endFlag);
// The frame's command: '1'-'6' change a spin by 2, 'd' jumps to state 5, '*' stops the spins;
// then the spins are clamped and added to the angles.
void ApplyDotCommand(uint8_t key);
