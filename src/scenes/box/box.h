// The textured box overlay, drawn inside the dot-object frames.
#pragma once

void PrepareBox();
void BoxFrame();
