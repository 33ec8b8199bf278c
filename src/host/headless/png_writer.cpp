#include "host/headless/png_writer.h"

#include <csetjmp>
#include <cstdio>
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

// A picture for the encoder: palette-indexed rows, or 0x00RRGGBB pixels when dac is null.
struct PngPicture {
  int width;
  int height;
  const uint8_t* indices;
  const uint8_t* dac;
  const uint32_t* rgb;
  uint8_t* rowRoom;  // 3 * width bytes for an RGB row
};

// Only trivially destructible objects live here: libpng leaves through longjmp on error.
bool EncodePng(std::FILE* file, const PngPicture& picture, PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  const bool indexed = picture.dac != nullptr;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
      palette[i].red = DacTo8Bit(picture.dac[i * 3] & 0x3F);
      palette[i].green = DacTo8Bit(picture.dac[i * 3 + 1] & 0x3F);
      palette[i].blue = DacTo8Bit(picture.dac[i * 3 + 2] & 0x3F);
    }
    png_set_PLTE(png, info, palette, 256);
  }
  png_write_info(png, info);
  const size_t width = static_cast<size_t>(picture.width);
  png_bytep row = picture.rowRoom;
  for (int y = 0; y < picture.height; ++y) {
    if (indexed) {
      png_write_row(png, picture.indices + static_cast<size_t>(y) * width);
      continue;
    }
    const uint32_t* in = picture.rgb + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(in[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(in[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(in[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePng(const std::string& path, const PngPicture& picture, std::string* error) {
  if (picture.width <= 0 || picture.height <= 0 || (picture.indices == nullptr && picture.rgb == nullptr)) {
    *error = "cannot write " + path + ": no picture (" + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ")";
    return false;
  }
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  std::vector<uint8_t> rowRoom(picture.rgb != nullptr ? 3 * static_cast<size_t>(picture.width) : 0);
  PngPicture encoded = picture;
  encoded.rowRoom = rowRoom.data();
  PngFailure failure;
  if (!EncodePng(file.Stream(), encoded, &failure)) {
    *error = "cannot write " + path + ": " + (failure.message[0] != '\0' ? failure.message : "PNG encoder failed");
    return false;
  }
  return file.Commit(error);
}

}  // namespace

bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t dac[768], std::string* error) {
  if (dac == nullptr) pixels = nullptr;
  return WritePng(path, {width, height, pixels, dac, nullptr, nullptr}, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* pixels, std::string* error) {
  return WritePng(path, {width, height, nullptr, nullptr, pixels, nullptr}, error);
}
