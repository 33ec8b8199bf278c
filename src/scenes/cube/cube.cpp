/*
 * Defines both entry points of the scene with empty bodies.
 */
#include "scenes/cube/cube.h"

void PrepareCubeScene() {}

void CubeScene() {}
