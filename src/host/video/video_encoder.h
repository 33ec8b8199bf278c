// The encoders and containers behind VideoWriter, in a module of their own (see
// host_module.h) so that only a run that records video loads FFmpeg.
#pragma once

#include <cstdint>
#include <string>

// H.264 (in MP4 or Matroska) from 8-bit YUV 4:2:0, or the lossless master: FFV1 in Matroska
// from 0x00RRGGBB pixels, every frame a key frame.
enum class VideoCodec { H264, LosslessRgb };

// A ratio of whole numbers, like FFmpeg's.
struct Ratio {
  int64_t num = 0;
  int64_t den = 1;
};

struct VideoFormat {
  VideoCodec codec = VideoCodec::H264;
  int width = 0;
  int height = 0;
  Ratio tick;       // seconds per pts step
  Ratio frameRate;  // the nominal rate the stream declares
};

// One picture: for H.264, 8-bit YUV 4:2:0, limited range (BT.601), full-size Y and half-size
// U and V; for the master, one plane of 0x00RRGGBB pixels. Strides are in bytes.
struct VideoPicture {
  const uint8_t* planes[3] = {};
  int strides[3] = {};
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  virtual bool Open(const std::string& path, const VideoFormat& format, std::string* error) = 0;
  // The picture shown from pts on; pts rise strictly.
  virtual bool Add(const VideoPicture& picture, int64_t pts, std::string* error) = 0;
  // The picture last added, shown again from pts on.
  virtual bool Repeat(const VideoPicture& picture, int64_t pts, std::string* error) = 0;
  virtual bool Finish(std::string* error) = 0;
};

// The module's entry point.
extern "C" VideoEncoder* UnchainedCreateVideoEncoder();
