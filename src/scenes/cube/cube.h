// The cube scene: a flat-shaded cube turning in perspective under random spin commands;
// each visible face carries the screen image of a smaller turning solid.
#pragma once

void PrepareCubeScene();
void CubeScene();
