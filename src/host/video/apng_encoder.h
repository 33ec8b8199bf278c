// Animated PNG in 8-bit RGBA (one palette could not follow the DAC from frame to frame): each
// frame only the rectangle that changed, its pixels that kept their colour transparent over
// the frame before, delays in milliseconds.
#pragma once

#include <cstdint>
#include <vector>

#include "host/video/clip_encoder.h"

class ApngEncoder : public ClipEncoder {
 public:
  bool Open(std::FILE* file, int width, int height, std::string* error) override;
  bool Add(const ClipPicture& picture, const ClipPicture* before, const ClipRect& changed, uint32_t duration,
           std::string* error) override;
  bool Finish(std::string* error) override;

 private:
  void PutChunk(const char type[4], const std::vector<uint8_t>& data);
  void PutAnimationControl(uint32_t frameCount);

  std::FILE* out = nullptr;
  int canvasWidth = 0;
  int canvasHeight = 0;
  long animationControlAt = 0;  // where acTL is, to be written again with the frame count
  uint32_t frames = 0;
  uint32_t sequence = 0;
  std::vector<uint8_t> rows;
  std::vector<uint8_t> packed;
};
