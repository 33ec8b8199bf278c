/*
 * Follows a picture's run-length stream with a bounds test before each read. MeasurePicture finds
 * how many bytes decoding needs, and DecodePictureChecked lets the real decoder run only if they
 * are all there. PictureProblem is stricter: it also tests the header fields, the runs and the
 * file's exact end, and returns at the first mismatch.
 */
#include "video/picture_check.h"

#include "video/picture.h"

namespace {

constexpr uint32_t kPaletteBytes = 768;
constexpr uint8_t kPaletteMarker = 12;
constexpr uint16_t kWidth = 320;
constexpr uint16_t kHeight = 200;

// Low byte first: the bytes 0x3F, 0x01 give 319.
uint16_t Word(const uint8_t* data, size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }

const char* HeaderProblem(const uint8_t* data) {
  if (data[0] != 10) return "manufacturer is not 10 (ZSoft)";
  if (data[1] != 5) return "version is not 5";
  if (data[2] != 1) return "encoding is not 1 (run-length)";
  if (data[3] != 8) return "not 8 bits per pixel";
  if (Word(data, 4) != 0 || Word(data, 6) != 0 || Word(data, 8) != kWidth - 1 || Word(data, 10) != kHeight - 1) {
    return "window is not (0, 0)-(319, 199)";
  }
  if (data[65] != 1) return "not one colour plane";
  if (Word(data, 66) != kWidth) return "not 320 bytes per line";
  return nullptr;
}

// The stream read by rows: every run inside its row, no run of count 0.
const char* StreamProblem(const uint8_t* data, size_t size, uint32_t& pos) {
  uint32_t x = 0;
  uint32_t produced = 0;
  while (produced < kPicturePixels) {
    uint32_t n = 1;
    if (pos < size && data[pos] >= 0xC0) n = data[pos++] & 0x3F;
    if (pos >= size) return "stream ends before 64,000 pixels";
    ++pos;
    if (n == 0) return "run of count 0";
    // A run may end exactly at the row's end: x = 300 with n = 20 passes and x returns to 0. Since
    // 64,000 is a whole number of rows, runs kept within rows cannot overshoot the total either.
    if (x + n > kWidth) return "run crosses the end of a row";
    x = (x + n) % kWidth;
    produced += n;
  }
  return nullptr;
}

}  // namespace

PictureLayout MeasurePicture(const uint8_t* data, size_t size) {
  PictureLayout layout;
  uint32_t pos = kPictureHeaderBytes;
  uint32_t produced = 0;
  while (produced < kPicturePixels && pos < size) {
    uint32_t n = 1;
    if (data[pos] >= 0xC0) n = data[pos++] & 0x3F;
    // The array ended after a count byte whose value byte is absent, so this run adds no pixels
    // and the layout stays incomplete.
    if (pos >= size) break;
    ++pos;
    produced += n;
  }
  layout.streamBytes = pos > kPictureHeaderBytes ? pos - kPictureHeaderBytes : 0;
  layout.totalBytes = kPictureHeaderBytes + layout.streamBytes + 1 + kPaletteBytes;
  // Both tests are needed: the first shows that the stream yields all its pixels, the second that
  // the marker and palette after it fit too.
  layout.complete = produced >= kPicturePixels && layout.totalBytes <= size;
  return layout;
}

bool DecodePictureChecked(const uint8_t* data, size_t size, Palette& palette, uint8_t colourOffset) {
  if (!MeasurePicture(data, size).complete) return false;
  DecodePicture(data, palette, colourOffset);
  return true;
}

const char* PictureProblem(const uint8_t* data, size_t size) {
  // HeaderProblem takes no size and reads up to byte 67, so this test has to come first.
  if (size < kPictureHeaderBytes) return "shorter than the 128-byte header";
  if (const char* problem = HeaderProblem(data)) return problem;
  uint32_t pos = kPictureHeaderBytes;
  if (const char* problem = StreamProblem(data, size, pos)) return problem;
  if (pos >= size || data[pos] != kPaletteMarker) return "no palette marker 12 after the stream";
  // The test before this one ensures pos < size, so the unsigned subtraction cannot wrap. This
  // line and the next together leave exactly 768 bytes after the marker.
  if (size - pos - 1 < kPaletteBytes) return "palette shorter than 768 bytes";
  if (size - pos - 1 > kPaletteBytes) return "bytes after the palette";
  return nullptr;
}
