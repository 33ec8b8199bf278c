// The water scene.
#pragma once

void PrepareWater();
void WaterScene();
