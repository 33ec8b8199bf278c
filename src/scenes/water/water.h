// The water scene: a wave surface sampled from the built-in height field, drawn as 169
// flat-shaded polygons in perspective, drifting, spinning and rocking by a frame-count
// script, with fading messages in a split-screen strip.
#pragma once

void PrepareWater();
void WaterScene();
