/*
 * Both functions of the scene return at once without doing anything.
 */
#include "scenes/balls/balls.h"

void PrepareBallScene() {}

void BallScene() {}
