// The message strip: text drawn once into video memory at offset 0, which the split screen
// shows below the page, in colours 240-254 that fade on their own.
#pragma once

#include <cstdint>
#include <string_view>

#include "video/palette.h"

// A copy of WaterPalette taken for each message; only entries 240-254 are used and lowered.
extern Palette MessagePalette;
// Fade steps left, 0-64 (0: no fade running).
extern uint8_t MessageFadeLevel;
// Frames to wait before the next step: 4 at program start, never reset.
extern uint8_t MessageFadeDelay;

// Clears the strip, draws the text from row 11, 40 characters to a line, and restarts the fade.
void ShowMessage(std::string_view text);
// One frame of the text fade: once the delay has run out, a step every third frame.
void MessageFadeStep();
