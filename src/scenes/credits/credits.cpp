/*
 * Both functions of the scene are empty and return at once.
 */
#include "scenes/credits/credits.h"

void PrepareCredits() {}

void CreditsScene() {}
