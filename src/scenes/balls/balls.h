// The ball-object scene: 92 shaded balls forming a turning object over a dimmed picture,
// sorted by depth every frame, gliding three times into a new shape.
#pragma once

void PrepareBallScene();
void BallScene();
