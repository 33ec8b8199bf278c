// Hostile byte strings for the picture checker: it reads nothing outside the array, and what
// it accepts is a whole picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "video/picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* problem = PictureProblem(data, size);
  const PictureLayout layout = MeasurePicture(data, size);
  if (layout.complete && layout.totalBytes > size) std::abort();
  if (problem == nullptr && (!layout.complete || layout.totalBytes != size)) std::abort();
  return 0;
}
