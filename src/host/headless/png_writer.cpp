/*
 * Turns a palette-indexed or 0x00RRGGBB picture into a PNG file through libpng. Both public
 * writers fill a PngPicture and pass it to WritePng, which checks it, opens an AtomicFile, makes
 * the row buffer and calls EncodePng; Commit is reached only after a successful encode. A libpng
 * error jumps back into EncodePng, so the file and the buffer, which have destructors, belong to
 * WritePng, outside the jump.
 */
#include "host/headless/png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <numeric>
#include <png.h>
#include <vector>

#include "host/common/output_file.h"

namespace {

struct PngFailure {
  // Stays empty when encoding fails without an error report, and WritePng then uses a general
  // text.
  char message[256] = {};
};

// libpng does not allow its error handler to return. The message, cut to 255 characters, is saved
// first, then the jump lands at the setjmp in EncodePng.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// A picture for the encoder: palette-indexed rows, each pixel as scale x scale and shown at
// 4:3, or 0x00RRGGBB pixels with square pixels when dac is null.
struct PngPicture {
  int width;
  int height;
  const uint8_t* indices;
  const uint8_t* dac;
  const uint32_t* rgb;
  int scale;
  uint8_t* rowRoom;  // a written row: width * scale indices, or 3 * width bytes
};

void SetPalette(png_structp png, png_infop info, const PngPicture& picture) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    // The mask keeps the index into 6 bits: 32 becomes 128 | 2 = 130, and 63 becomes 252 | 3 =
    // 255, full brightness.
    palette[i].red = DacTo8Bit(picture.dac[i * 3] & 0x3F);
    palette[i].green = DacTo8Bit(picture.dac[i * 3 + 1] & 0x3F);
    palette[i].blue = DacTo8Bit(picture.dac[i * 3 + 2] & 0x3F);
  }
  png_set_PLTE(png, info, palette, 256);
  // The unscaled size will do, since scale multiplies both sides and leaves the ratio as it is.
  const PixelAspect aspect = PixelAspectAtFourThree(picture.width, picture.height);
  png_set_pHYs(png, info, aspect.x, aspect.y, PNG_RESOLUTION_UNKNOWN);
}

void WriteRows(png_structp png, const PngPicture& picture) {
  const size_t width = static_cast<size_t>(picture.width);
  png_bytep row = picture.rowRoom;
  for (int y = 0; y < picture.height; ++y) {
    if (picture.dac != nullptr) {
      const uint8_t* source = picture.indices + static_cast<size_t>(y) * width;
      // With scale 2, columns 0 and 1 take source[0], columns 2 and 3 take source[1]. The same row
      // is then written scale times, which gives the height announced in the header.
      for (size_t x = 0; x < width * static_cast<size_t>(picture.scale); ++x) row[x] = source[x / static_cast<size_t>(picture.scale)];
      for (int copy = 0; copy < picture.scale; ++copy) png_write_row(png, row);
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
}

// Only trivially destructible objects live here: libpng leaves through longjmp on error.
bool EncodePng(std::FILE* file, const PngPicture& picture, PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Any libpng error after this point comes back here with a nonzero value, so both structs are
  // freed in one place. png and info are not assigned again after setjmp, which keeps their values
  // defined after the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  const bool indexed = picture.dac != nullptr;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width * picture.scale),
               static_cast<png_uint_32>(picture.height * picture.scale), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) SetPalette(png, info, picture);
  png_write_info(png, info);
  WriteRows(png, picture);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePng(const std::string& path, const PngPicture& picture, std::string* error) {
  // Refusing before the file is opened keeps sizes of zero or less out of the row buffer and the
  // encoder.
  if (picture.width <= 0 || picture.height <= 0 || picture.scale < 1 ||
      (picture.indices == nullptr && picture.rgb == nullptr)) {
    *error = "cannot write " + path + ": no picture (" + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ")";
    return false;
  }
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  const size_t rowBytes = picture.rgb != nullptr ? 3 * static_cast<size_t>(picture.width)
                                                 : static_cast<size_t>(picture.width) * static_cast<size_t>(picture.scale);
  std::vector<uint8_t> rowRoom(rowBytes);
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

PixelAspect PixelAspectAtFourThree(int width, int height) {
  // pixel width : pixel height = (4 / width) : (3 / height) = 4 * height : 3 * width
  const uint32_t x = 4u * static_cast<uint32_t>(height);
  const uint32_t y = 3u * static_cast<uint32_t>(width);
  // For 320 x 200, x is 800 and y is 960; their common divisor 160 gives 5:6, a pixel taller than
  // it is wide.
  const uint32_t common = std::gcd(x, y);
  return {x / common, y / common};
}

bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t dac[768], std::string* error, int scale) {
  // A null dac would make the encoder take the RGB path. With pixels cleared as well, WritePng
  // finds neither kind of picture and reports an error.
  if (dac == nullptr) pixels = nullptr;
  return WritePng(path, {width, height, pixels, dac, nullptr, scale, nullptr}, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* pixels, std::string* error) {
  return WritePng(path, {width, height, nullptr, nullptr, pixels, 1, nullptr}, error);
}
