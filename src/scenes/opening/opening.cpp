#include "scenes/opening/opening.h"

#include "scenes/dots/dots.h"

void OpeningScene() { DotScene(); }
