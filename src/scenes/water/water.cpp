/*
 * Supplies PrepareWater and WaterScene with empty bodies; both return at once.
 */
#include "scenes/water/water.h"

void PrepareWater() {}

void WaterScene() {}
