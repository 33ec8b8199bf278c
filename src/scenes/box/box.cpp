/*
 * Defines the Esc hand-over flag, initially false, beside two empty functions.
 */
#include "scenes/box/box.h"

bool BoxHandedOnEsc = false;

void PrepareBox() {}

void BoxFrame() {}
