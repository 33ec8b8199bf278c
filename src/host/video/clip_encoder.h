// What an animated image format does with a clip's pictures once their durations are known.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/video/clip_picture.h"

class ClipEncoder {
 public:
  virtual ~ClipEncoder() = default;
  // Starts the file, for pictures of width x height.
  virtual bool Open(std::FILE* file, int width, int height, std::string* error) = 0;
  // The next picture, shown for duration ticks of the format. before is the picture shown
  // until now (null for the first) and changed where the two differ in colour.
  virtual bool Add(const ClipPicture& picture, const ClipPicture* before, const ClipRect& changed, uint32_t duration,
                   std::string* error) = 0;
  // Ends the file; the caller closes it.
  virtual bool Finish(std::string* error) = 0;
};

// The WebP module's entry point (see host_module.h): only a run that writes WebP loads libwebp.
extern "C" ClipEncoder* UnchainedCreateWebpEncoder();
