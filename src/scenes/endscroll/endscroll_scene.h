// The end scroller's run: its working palette, the next text entry and the last key read.
#pragma once

#include <cstdint>

#include "video/palette.h"

extern Palette EndPalette;
// Number of the next scroll text entry, 1-144.
extern uint16_t ScrollLine;
extern uint8_t EndKey;
