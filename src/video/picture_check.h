// Bounds-checked reading of pictures for the tests and the data tools; the show itself
// decodes only its own fixed pictures with DecodePicture and never calls these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/palette.h"

struct PictureLayout {
  bool complete = false;     // stream, marker and palette all lie inside the array
  uint32_t streamBytes = 0;  // run-length bytes DecodePicture consumes (as far as the array goes)
  uint32_t totalBytes = 0;   // header, stream, marker and palette: what DecodePicture reads
};

// Follows the run-length stream as DecodePicture does, reading nothing outside size bytes.
PictureLayout MeasurePicture(const uint8_t* data, size_t size);

// DecodePicture when the array holds everything it reads; otherwise draws nothing and
// returns false.
bool DecodePictureChecked(const uint8_t* data, size_t size, Palette& palette, uint8_t colourOffset);

// The first way in which the data differs from the form of the program's pictures, or
// nullptr: the header fields of a 320x200 8-bit one-plane PCX, runs of count 1-63 that
// stay within their row and stop exactly at 64,000 pixels, the marker 12 and a palette
// that ends the file.
const char* PictureProblem(const uint8_t* data, size_t size);
