// The show as a video file, whole or not at all, like every output: H.264 in MP4 or Matroska
// (by the name's extension) at 960x720, or the lossless master (see lossless_canvas.h) in
// FFV1 and Matroska. Frames keep their own times, the stream declaring the 400-line modes'
// refresh rate, or are resampled to a constant rate: each output frame then shows the frame
// on screen at its moment. The calling thread only hands pictures over: scaling them
// straight from the palette indices and encoding run on threads of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/common/crt_look.h"
#include "host/common/picture_fit.h"
#include "platform/frame.h"

struct VideoSettings {
  std::string path;
  bool lossless = false;
  int framesPerSecond = 0;  // 0: every frame at its own time
  PictureAspect aspect = PictureAspect::Monitor;  // of the H.264 video's picture
  PictureLook look = PictureLook::Sharp;          // of the H.264 video's picture
};

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Open(const VideoSettings& settings, std::string* error);
  // The frame, on screen from its time on.
  bool Add(const Frame& frame, std::string* error);
  bool Finish(std::string* error);

 private:
  struct Pipeline;
  struct RasterCopy;
  // A picture (none: the last one again) shown from pts on.
  bool Send(std::unique_ptr<RasterCopy> picture, int64_t pts, std::string* error);
  // Resampled: the output frames before timeNs, which show the picture on screen.
  bool ShowUntil(uint64_t timeNs, std::string* error);
  std::unique_ptr<RasterCopy> Copy(const Frame& frame);

  std::unique_ptr<Pipeline> pipeline;
  int framesPerSecond = 0;
  PictureAspect aspect = PictureAspect::Monitor;
  bool started = false;
  // The last frame's raster and active area: a frame in the same ones and the same pixels
  // and colours is the same picture again.
  PictureRect lastRaster;
  PictureRect lastActive;
  int64_t lastPts = -1;
  int64_t nextTick = 0;                // resampled: the next output frame
  std::unique_ptr<RasterCopy> unsent;  // resampled: the picture on screen, not yet sent
};
