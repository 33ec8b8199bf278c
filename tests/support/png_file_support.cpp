/*
 * Decodes a PNG into a DecodedPng with libpng's row reader. ReadPng owns the FILE and closes it
 * whether or not DecodeRows succeeds, and DecodeRows owns the libpng structs. The ok flag is set
 * only after the end of the picture was read; a failure can leave earlier fields filled, so look
 * at ok first.
 */
#include "png_file_support.h"

#include <csetjmp>
#include <cstdio>

namespace {

// Reads rows into storage sized before setjmp, so libpng's longjmp skips no destructor.
bool DecodeRows(std::FILE* file, DecodedPng* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in the libpng calls below jumps back here with a non-zero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out->width, &out->height, &out->bitDepth, &out->colorType, nullptr, nullptr, nullptr);
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &palette, &count) != 0) out->palette.assign(palette, palette + count);
  out->hasPhys = png_get_pHYs(png, info, &out->physX, &out->physY, &out->physUnit) != 0;
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  for (png_uint_32 y = 0; y < out->height; ++y) {
    // Widened before multiplying, so the offset cannot wrap at 32 bits; row 2 of a 320-wide
    // picture starts at byte 640.
    png_read_row(png, out->pixels.data() + static_cast<size_t>(y) * out->width, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

DecodedPng ReadPng(const std::string& path) {
  DecodedPng decoded;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return decoded;
  decoded.ok = DecodeRows(file, &decoded);
  std::fclose(file);
  return decoded;
}
