/*
 * Tries the numbers 1 to 9999 and writes under the first name not taken; a failed write is
 * reported and not tried again under the next name.
 */
#include "host/window/screenshot_file.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/headless/png_writer.h"

void SaveScreenshot(const uint8_t* image, int width, int height, const uint8_t* dac, int scale) {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "unchained-%04d.png", n);
    if (std::filesystem::exists(name)) continue;
    std::string error;
    if (WritePalettePng(name, width, height, image, dac, &error, scale)) {
      std::printf("%s\n", name);
    } else {
      std::fprintf(stderr, "unchained: %s\n", error.c_str());
    }
    std::fflush(stdout);
    return;
  }
}
