// The opening scene: the title picture, then the dot-object scene.
#pragma once

void OpeningScene();
