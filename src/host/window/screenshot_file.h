// F12's picture: a frame as --shot writes it, under the first free name unchained-NNNN.png
// in the current directory; the name goes to stdout, a failure to stderr.
#pragma once

#include <cstdint>

// scale: each pixel as a scale x scale square (--shot-scale).
void SaveScreenshot(const uint8_t* image, int width, int height, const uint8_t* dac, int scale);
