// The water scene's variables as the program starts, for tests that run the scene.
#pragma once

#include "scenes/water/water_messages.h"
#include "scenes/water/water_scene.h"

inline void WaterProgramStartValues() {
  MessageFadeDelay = 4;
  MessageFadeLevel = 0;
  WindowRowStep = 0;
  WindowColumnStep = 0;
}
