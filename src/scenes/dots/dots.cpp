#include "scenes/dots/dots.h"

#include "platform/pc.h"

void PrepareDotScene() {}

void DotScene() { TraceScene("dots"); }
