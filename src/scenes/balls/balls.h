// The ball-object scene.
#pragma once

void PrepareBallScene();
void BallScene();
