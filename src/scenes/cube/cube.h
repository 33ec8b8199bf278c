// The cube scene.
#pragma once

void PrepareCubeScene();
void CubeScene();
