// The show as a video file (H.264 in MP4 or Matroska, by the name's extension), frame by
// frame at each frame's own time, so the file runs at the show's refresh rate. Whole or not
// at all, like every output. The calling thread only hands pictures over: scaling them
// straight from the palette indices into YUV and encoding run on threads of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/common/picture_fit.h"
#include "platform/frame.h"

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Open(const std::string& path, int width, int height, std::string* error);
  // A new picture, shown from the frame's time on: its raster in the colours of its lines,
  // scaled smoothly into place; the rest of the picture is black.
  bool Add(const Frame& frame, const PictureRect& place, std::string* error);
  // The last picture again, shown from timeNs on.
  bool Repeat(uint64_t timeNs, std::string* error);
  bool Finish(std::string* error);

 private:
  struct Pipeline;
  std::unique_ptr<Pipeline> pipeline;
  int64_t lastPts = -1;
};
