// The credits scene: the credits picture with eight small balls turning around, and hidden
// behind, its large ball, while four blocks of text are revealed one by one.
#pragma once

void PrepareCredits();
void CreditsScene();
