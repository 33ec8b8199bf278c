// The show as a video file (H.264 in MP4 or Matroska, by the name's extension), frame by
// frame at each frame's own time, so the file runs at the show's refresh rate. Whole or not
// at all, like every output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Open(const std::string& path, int width, int height, std::string* error);
  // width x height pixels of 0x00RRGGBB, shown from timeNs on.
  bool Add(const uint32_t* pixels, uint64_t timeNs, std::string* error);
  bool Finish(std::string* error);

 private:
  struct Encoder;
  std::unique_ptr<Encoder> encoder;
};
