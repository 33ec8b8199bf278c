// The show as a video file (H.264 in MP4 or Matroska, by the name's extension), frame by
// frame at each frame's own time, so the file runs at the show's refresh rate. Whole or not
// at all, like every output. The calling thread only hands pictures over: scaling, colour
// conversion and encoding run on threads of their own, one stage each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/picture_fit.h"

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Open(const std::string& path, int width, int height, std::string* error);
  // A new picture, shown from timeNs on: height rows of width 0x00RRGGBB pixels, stride
  // pixels apart, scaled smoothly into place; the rest of the picture is black.
  bool Add(const uint32_t* raster, int width, int height, int stride, const PictureRect& place, uint64_t timeNs,
           std::string* error);
  // The last picture again, shown from timeNs on.
  bool Repeat(uint64_t timeNs, std::string* error);
  bool Finish(std::string* error);

 private:
  struct Pipeline;
  std::unique_ptr<Pipeline> pipeline;
  int64_t lastPts = -1;
};
