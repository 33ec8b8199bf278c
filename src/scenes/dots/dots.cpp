#include "scenes/dots/dots.h"

#include "platform/pc.h"

int16_t DotState = 1;
bool BoxActive = false;
bool BoxWaveOn = false;

void PrepareDotScene() {}

void ResetDotScene() {}

void DotScene(bool /*singleFrame*/) { TraceScene("dots"); }
