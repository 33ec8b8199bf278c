// The textured box overlay, drawn inside the dot-object frames.
#pragma once

// Set by BoxFrame when its key read took an Esc; the dot-object frame takes it as its own
// Esc and clears it.
extern bool BoxHandedOnEsc;

void PrepareBox();
// One frame of the overlay: shows the page the dot-object frame drew, then draws the cube into the other.
void BoxFrame();
