// The opening scene: the title picture in grey, in colour, its lettering rolled away, a
// flash to white and a stripe wipe into the dot-object scene, which it then runs to its end.
#pragma once

#include "video/palette.h"

void OpeningScene();
// 31 retrace-synchronised loads, each moving every component of current 2 toward target,
// or onto it when within 1: a component 62 or 63 away ends 1 short.
void MorphPaletteBy2(Palette& current, const Palette& target);
