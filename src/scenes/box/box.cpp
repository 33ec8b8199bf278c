#include "scenes/box/box.h"

void PrepareBox() {}

void BoxFrame() {}
