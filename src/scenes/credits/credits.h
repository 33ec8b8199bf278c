// The credits scene.
#pragma once

void PrepareCredits();
void CreditsScene();
