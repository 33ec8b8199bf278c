// The show as a clip to share: an animated GIF, lossless WebP or APNG (by the name's
// extension) of the mode's own picture at a whole multiple of its size, each frame in its
// own DAC's colours and only the part that changed stored. Whole or not at all, like every output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/common/output_file.h"
#include "host/video/clip_encoder.h"
#include "host/video/clip_timeline.h"
#include "platform/frame.h"

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

class ClipWriter {
 public:
  // The clip's pictures are picture (the first frame's where 0 x 0) times scale; a frame in
  // another mode is stretched over them.
  bool Open(const std::string& path, PictureSize picture, int scale, std::string* error);
  // Before the first frame: the clip's pictures are picture times scale after all.
  void SizeTo(PictureSize picture) { size = {picture.width * scale, picture.height * scale}; }
  // The frame's picture, shown from its time on.
  bool Add(const Frame& frame, std::string* error);
  // The clip ends at endNs.
  bool Finish(uint64_t endNs, std::string* error);
  // When a frame after the last one given would come, at the pace of the last two.
  uint64_t NextFrameNs() const { return lastFrameNs + (lastFrameNs - frameBeforeNs); }

 private:
  bool Start(const Frame& frame, std::string* error);
  // The pending picture is done with and shown for duration ticks; the one before goes out.
  bool Settle(uint32_t duration, std::string* error);
  bool Emit(std::string* error);

  AtomicFile file;
  std::unique_ptr<ClipEncoder> encoder;
  std::unique_ptr<ClipTimeline> timeline;
  uint32_t longestTicks = 0;
  PictureSize size;  // of the clip's pictures
  int scale = 1;
  bool started = false;
  uint64_t lastFrameNs = 0;
  uint64_t frameBeforeNs = 0;
  // The picture shown last in the file, the one that follows it with its duration (held
  // back so that a too brief end can be given to it), and the newest one.
  ClipPicture shown;
  bool anyShown = false;
  ClipPicture held;
  uint32_t heldTicks = 0;
  ClipPicture pending;
  ClipPicture incoming;
};
