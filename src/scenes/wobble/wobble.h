// The wobbling picture scene.
#pragma once

void PrepareWobble();
void WobbleScene();
