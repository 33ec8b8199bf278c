/*
 * Writes an animated PNG chunk by chunk as pictures arrive. Open writes the signature, the header
 * and an animation control with a count of 0, Add writes one frame, and Finish ends the file and
 * goes back to put in the real count. The first frame goes out as ordinary IDAT and the later ones
 * as fdAT. The file must therefore be seekable, and Open must come before any Add.
 */
#include "host/video/apng_encoder.h"

#include <zlib.h>

namespace {

constexpr uint16_t kTicksPerSecond = 1000;

void Append32(std::vector<uint8_t>* data, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) data->push_back(static_cast<uint8_t>(value >> shift));
}

void Append16(std::vector<uint8_t>* data, uint32_t value) {
  data->push_back(static_cast<uint8_t>(value >> 8));
  data->push_back(static_cast<uint8_t>(value));
}

}  // namespace

void ApngEncoder::PutChunk(const char type[4], const std::vector<uint8_t>& data) {
  std::vector<uint8_t> head;
  // The length counts the data alone, while the CRC below runs over the type and the data.
  Append32(&head, static_cast<uint32_t>(data.size()));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  std::vector<uint8_t> tail;
  Append32(&tail, static_cast<uint32_t>(crc));
  std::fwrite(head.data(), 1, head.size(), out);
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), out);  // IEND has none: no bytes to point at
  std::fwrite(tail.data(), 1, tail.size(), out);
}

void ApngEncoder::PutAnimationControl(uint32_t frameCount) {
  std::vector<uint8_t> control;
  Append32(&control, frameCount);
  Append32(&control, 0);  // loop for ever
  PutChunk("acTL", control);
}

bool ApngEncoder::Open(std::FILE* file, int width, int height, std::string*) {
  out = file;
  canvasWidth = width;
  canvasHeight = height;
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::fwrite(signature, 1, sizeof signature, out);
  std::vector<uint8_t> header;
  Append32(&header, static_cast<uint32_t>(width));
  Append32(&header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, not interlaced
  PutChunk("IHDR", header);
  // acTL has to stand before the first IDAT, when the number of frames is not known yet, so its
  // place is noted for Finish.
  animationControlAt = std::ftell(out);
  PutAnimationControl(0);
  return true;
}

bool ApngEncoder::Add(const ClipPicture& picture, const ClipPicture* before, const ClipRect& changed, uint32_t duration,
                      std::string* error) {
  // The first frame is the whole picture, and also the still image of viewers without APNG.
  ClipRect rect = changed.Empty() ? ClipRect{0, 0, 1, 1} : changed;
  // The first frame has to cover the whole canvas, because its IDAT is also the still image.
  if (before == nullptr) rect = {0, 0, canvasWidth, canvasHeight};
  std::vector<uint8_t> control;
  // fcTL and fdAT chunks share one counter without gaps: the first frame takes 0 for its fcTL, the
  // second 1 and 2, the third 3 and 4.
  Append32(&control, sequence++);
  Append32(&control, static_cast<uint32_t>(rect.width));
  Append32(&control, static_cast<uint32_t>(rect.height));
  Append32(&control, static_cast<uint32_t>(rect.x));
  Append32(&control, static_cast<uint32_t>(rect.y));
  // The delay is a fraction, duration over 1000, in two 16-bit fields, so a duration above 65535
  // would lose its high bits.
  Append16(&control, duration);
  Append16(&control, kTicksPerSecond);
  control.push_back(0);  // leave the frame in place
  control.push_back(before == nullptr ? 0 : 1);  // over the frame before: transparent pixels keep it
  PutChunk("fcTL", control);

  // Each row unfiltered (filter byte 0): on the show's flat colours deflate packs that smaller
  // than the predicting filters.
  const size_t rowBytes = 1 + 4 * static_cast<size_t>(rect.width);
  // The zero fill does double duty: it sets every row's filter byte to 0 and leaves each pixel
  // skipped below fully transparent.
  rows.assign(rowBytes * rect.height, 0);
  for (int y = 0; y < rect.height; ++y) {
    uint8_t* row = &rows[y * rowBytes];
    for (int x = 0; x < rect.width; ++x) {
      const uint32_t colour = picture.Colour(rect.x + x, rect.y + y);
      if (before != nullptr && before->Colour(rect.x + x, rect.y + y) == colour) continue;
      row[1 + 4 * x] = static_cast<uint8_t>(colour >> 16);
      row[2 + 4 * x] = static_cast<uint8_t>(colour >> 8);
      row[3 + 4 * x] = static_cast<uint8_t>(colour);
      row[4 + 4 * x] = 0xFF;
    }
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  // An fdAT chunk starts with its sequence number, so later frames leave four bytes free ahead of
  // the compressed data.
  packed.resize(frames == 0 ? size : size + 4);
  const size_t at = frames == 0 ? 0 : 4;
  if (compress2(packed.data() + at, &size, rows.data(), static_cast<uLong>(rows.size()), 6) != Z_OK) {
    *error = "the PNG compressor failed";
    return false;
  }
  // compress2 has set size to the bytes it really used, so the spare room of compressBound is cut
  // off.
  packed.resize(at + size);
  if (frames == 0) {
    PutChunk("IDAT", packed);
  } else {
    // The number goes in high byte first: shift 24 lands in byte 0 and shift 0 in byte 3.
    for (int shift = 24; shift >= 0; shift -= 8) packed[static_cast<size_t>(3 - shift / 8)] = static_cast<uint8_t>(sequence >> shift);
    ++sequence;
    PutChunk("fdAT", packed);
  }
  ++frames;
  return true;
}

bool ApngEncoder::Finish(std::string* error) {
  PutChunk("IEND", {});
  // The second acTL is as long as the first, so it overwrites it in place and no later chunk
  // moves.
  if (std::fseek(out, animationControlAt, SEEK_SET) != 0) {
    *error = "cannot go back in the file to count its frames";
    return false;
  }
  PutAnimationControl(frames);
  return std::fseek(out, 0, SEEK_END) == 0;
}
