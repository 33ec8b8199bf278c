#include "host/headless/png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

#include "host/common/output_file.h"

namespace {

struct PngFailure {
  char message[256] = {};
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Only trivially destructible objects live here: libpng leaves through longjmp on error.
bool EncodePng(std::FILE* file, int width, int height, const uint8_t* pixels, const uint8_t dac[768],
               PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = DacTo8Bit(dac[i * 3] & 0x3F);
    palette[i].green = DacTo8Bit(dac[i * 3 + 1] & 0x3F);
    palette[i].blue = DacTo8Bit(dac[i * 3 + 2] & 0x3F);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels + static_cast<size_t>(y) * static_cast<size_t>(width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t dac[768], std::string* error) {
  if (width <= 0 || height <= 0 || pixels == nullptr || dac == nullptr) {
    *error = "cannot write " + path + ": no picture (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  PngFailure failure;
  if (!EncodePng(file.Stream(), width, height, pixels, dac, &failure)) {
    *error = "cannot write " + path + ": " + (failure.message[0] != '\0' ? failure.message : "PNG encoder failed");
    return false;
  }
  return file.Commit(error);
}
