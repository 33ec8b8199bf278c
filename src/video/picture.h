// The built-in pictures: 320x200 PCX (version 5, 8 bits per pixel, run-length encoded)
// expanded into the draw page, with the palette that follows the stream.
#pragma once

#include <cstdint>

#include "video/palette.h"

// Byte offset of the run-length stream; the 128-byte header before it is not read.
constexpr uint32_t kPictureHeaderBytes = 128;
constexpr uint32_t kPicturePixels = 64000;

// Pixels (plus colourOffset, mod 256) through PutPixel into the draw page, in write mode 0;
// palette gets the picture's colours shifted down to 0-63. Trusts its input: no checks.
void DecodePicture(const uint8_t* picture, Palette& palette, uint8_t colourOffset);
