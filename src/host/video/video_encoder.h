// The H.264 encoder and container behind VideoWriter, in a module of its own (see
// host_module.h) so that only a run that records video loads FFmpeg.
#pragma once

#include <cstdint>
#include <string>

// One picture in 8-bit YUV 4:2:0, limited range (BT.601): full-size Y, half-size U and V.
struct YuvPicture {
  const uint8_t* planes[3] = {};
  int strides[3] = {};
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  virtual bool Open(const std::string& path, int width, int height, std::string* error) = 0;
  // The picture shown from ptsUs on; pts rise strictly.
  virtual bool Add(const YuvPicture& picture, int64_t ptsUs, std::string* error) = 0;
  virtual bool Finish(std::string* error) = 0;
};

// The module's entry point.
extern "C" VideoEncoder* UnchainedCreateVideoEncoder();
