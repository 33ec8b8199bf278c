// The star flight's variables as the program starts, for tests that run its frames.
#pragma once

#include "scenes/dots/dot_scene.h"
#include "scenes/dots/dots.h"

inline void DotProgramStartValues() {
  DotState = 1;
  DotCounter = 0;
  DotObjectVisible = true;
  DotShiftX = 400;
  DotShiftY = 0;
  BoxActive = false;
  Unpaced = false;
  BoxWaveOn = false;
  PathIndex = 1;
  DotNextPage = 0;
  DotShownPage = 0;
  DotEraseList[0].count = DotEraseList[1].count = 0;
}
