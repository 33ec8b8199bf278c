#include "scenes/wobble/wobble.h"

void PrepareWobble() {}

void WobbleScene() {}
