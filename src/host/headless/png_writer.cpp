#include "host/headless/png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <numeric>
#include <png.h>
#include <vector>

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
// row holds width * scale pixels.
bool EncodePng(std::FILE* file, int width, int height, const uint8_t* pixels, const uint8_t dac[768], int scale,
               uint8_t* row, PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width * scale), static_cast<png_uint_32>(height * scale), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = DacTo8Bit(dac[i * 3] & 0x3F);
    palette[i].green = DacTo8Bit(dac[i * 3 + 1] & 0x3F);
    palette[i].blue = DacTo8Bit(dac[i * 3 + 2] & 0x3F);
  }
  png_set_PLTE(png, info, palette, 256);
  const PixelAspect aspect = PixelAspectAtFourThree(width, height);
  png_set_pHYs(png, info, aspect.x, aspect.y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width * scale; ++x) row[x] = source[x / scale];
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

PixelAspect PixelAspectAtFourThree(int width, int height) {
  // pixel width : pixel height = (4 / width) : (3 / height) = 4 * height : 3 * width
  const uint32_t x = 4u * static_cast<uint32_t>(height);
  const uint32_t y = 3u * static_cast<uint32_t>(width);
  const uint32_t common = std::gcd(x, y);
  return {x / common, y / common};
}

bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t dac[768], std::string* error, int scale) {
  if (width <= 0 || height <= 0 || pixels == nullptr || dac == nullptr || scale < 1) {
    *error = "cannot write " + path + ": no picture (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  PngFailure failure;
  std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(scale));
  if (!EncodePng(file.Stream(), width, height, pixels, dac, scale, row.data(), &failure)) {
    *error = "cannot write " + path + ": " + (failure.message[0] != '\0' ? failure.message : "PNG encoder failed");
    return false;
  }
  return file.Commit(error);
}
