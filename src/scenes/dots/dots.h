// The dot-object scene: the star-field flight with its point objects. Its state is shared
// with the opening scene, which runs single frames of it, and with the box overlay.
#pragma once

#include <cstdint>

#include "video/palette.h"

// The scene's colours, and the working palette of the blue flashes (box entry, state 15).
extern Palette DotPalette;
extern Palette FlashPalette;
// Script state 1-20; 1 at program start.
extern int16_t DotState;
// The box overlay runs inside each frame; its edges follow the wave.
extern bool BoxActive;
extern bool BoxWaveOn;

void PrepareDotScene();
// Page bookkeeping back to page 0, both pages filled with colour 1, the path and script at their start.
void ResetDotScene();
// With singleFrame, one frame without the keyboard and with the script parked in state 20;
// otherwise the whole script, or up to the frame that reads Esc.
void DotScene(bool singleFrame);
// Every component of current one step toward target, unless within 1 of it; then loaded without a wait.
void NudgePalette(Palette& current, const Palette& target);
