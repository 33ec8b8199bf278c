// Animated GIF: each frame only the rectangle that changed, in a local colour table that is
// the first entries of that frame's DAC (so a pixel's value is its DAC index), with pixels
// that kept their colour made transparent over the frame before, and looping for ever.
#pragma once

#include <cstdint>
#include <vector>

#include "host/video/clip_encoder.h"

// indices (each below 2^minCodeSize) as GIF's variable-length LZW codes, packed from the
// low bit up, without the sub-block framing.
std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& indices, int minCodeSize);

class GifEncoder : public ClipEncoder {
 public:
  bool Open(std::FILE* file, int width, int height, std::string* error) override;
  bool Add(const ClipPicture& picture, const ClipPicture* before, const ClipRect& changed, uint32_t duration,
           std::string* error) override;
  bool Finish(std::string* error) override;

 private:
  std::FILE* out = nullptr;
  std::vector<uint8_t> pixels;
};
