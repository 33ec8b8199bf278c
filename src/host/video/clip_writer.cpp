/*
 * Turns a run of frames into a clip, dropping repeats and too brief pictures on the way. A frame
 * is drawn into incoming, becomes pending, moves to held once its duration is known, and ends as
 * shown when the encoder has taken it. The pictures are swapped along this path, not copied. Open
 * comes first, the first Add starts the encoder and the clock, and Finish settles what is left and
 * commits the file.
 */
#include "host/video/clip_writer.h"

#include <algorithm>
#include <utility>

#include "host/common/host_module.h"
#include "host/video/clip_formats.h"
#include "host/video/apng_encoder.h"
#include "host/video/gif_encoder.h"

namespace {

std::unique_ptr<ClipEncoder> EncoderFor(std::string_view extension, std::string* error) {
  if (extension == ".gif") return std::make_unique<GifEncoder>();
  if (extension == ".apng") return std::make_unique<ApngEncoder>();
  using Create = ClipEncoder* (*)();
  // Any extension other than the two above is taken for WebP, which holds because Open passes only
  // extensions from the format table.
  const auto create = reinterpret_cast<Create>(HostModuleEntry("unchained_webp.so", "UnchainedCreateWebpEncoder", error));
  return std::unique_ptr<ClipEncoder>(create == nullptr ? nullptr : create());
}

}  // namespace

bool ClipWriter::Open(const std::string& path, PictureSize picture, int clipScale, std::string* error) {
  const ClipFormat* format = FindClipFormat(path);
  if (format == nullptr) {
    *error = "cannot write " + path + ": not a clip (.gif, .webp or .apng)";
    return false;
  }
  encoder = EncoderFor(format->extension, error);
  if (encoder == nullptr) return false;
  timeline = std::make_unique<ClipTimeline>(format->ticksPerSecond, format->shortestTicks);
  longestTicks = format->longestTicks;
  // A 0 x 0 picture leaves the size at 0, which tells Start to take the first frame's size
  // instead.
  size = {picture.width * clipScale, picture.height * clipScale};
  scale = clipScale;
  return file.Open(path, error);
}

bool ClipWriter::Start(const Frame& frame, std::string* error) {
  if (size.width == 0) size = {frame.imageWidth * scale, frame.imageHeight * scale};
  if (!encoder->Open(file.Stream(), size.width, size.height, error)) {
    *error = "cannot write " + file.Path() + ": " + *error;
    return false;
  }
  ClipPictureOf(frame, size.width, size.height, &pending);
  timeline->Start(frame.timeNs);
  started = true;
  return true;
}

bool ClipWriter::Add(const Frame& frame, std::string* error) {
  if (frame.image == nullptr || frame.imageWidth <= 0 || frame.imageHeight <= 0) {
    *error = "cannot write " + file.Path() + ": frame " + std::to_string(frame.number) + " has no picture";
    return false;
  }
  // On the first frame both times are equal, so NextFrameNs then gives that frame's own time.
  frameBeforeNs = started ? lastFrameNs : frame.timeNs;
  lastFrameNs = frame.timeNs;
  if (!started) return Start(frame, error);
  ClipPictureOf(frame, pending.width, pending.height, &incoming);
  // The clock is not asked here, so the pending picture simply goes on and its duration covers the
  // repeat as well.
  if (incoming == pending) return true;
  const uint32_t ticks = timeline->Next(frame.timeNs);
  if (ticks > 0 && !Settle(ticks, error)) return false;
  // With 0 ticks nothing was settled, and this swap discards the too brief pending picture in
  // favour of the new one.
  std::swap(pending, incoming);
  return true;
}

bool ClipWriter::Settle(uint32_t duration, std::string* error) {
  // The held picture has to go out before the swap, or the pending one would take its place
  // unwritten.
  if (heldTicks > 0 && !Emit(error)) return false;
  std::swap(held, pending);
  heldTicks = duration;
  return true;
}

bool ClipWriter::Emit(std::string* error) {
  const ClipRect whole{0, 0, held.width, held.height};
  ClipRect changed = anyShown ? ChangedRect(shown, held) : whole;
  const ClipPicture* before = anyShown ? &shown : nullptr;
  // Longer than a delay holds: the same picture again for the rest.
  for (uint32_t left = heldTicks; left > 0;) {
    // For a GIF, 70000 ticks become one frame of 65535 and another of 4465.
    const uint32_t ticks = std::min(left, longestTicks);
    if (!encoder->Add(held, before, changed, ticks, error)) {
      *error = "cannot write " + file.Path() + ": " + *error;
      return false;
    }
    // From the second round on the picture follows itself, so nothing has changed and the encoder
    // gets an empty rectangle.
    before = &held;
    changed = {};
    left -= ticks;
  }
  std::swap(shown, held);
  anyShown = true;
  heldTicks = 0;
  return true;
}

bool ClipWriter::Finish(uint64_t endNs, std::string* error) {
  if (!started) {
    *error = "cannot write " + file.Path() + ": the run showed no frame";
    return false;
  }
  const uint32_t rest = timeline->End(endNs);
  // A last picture that is too brief is dropped and its time given to the held one: in a GIF, 1
  // tick left after a held 10 makes 11. With nothing held it is kept and stretched to the shortest
  // duration.
  if (heldTicks == 0 || rest >= timeline->Shortest()) {
    if (!Settle(std::max(rest, timeline->Shortest()), error)) return false;
  } else {
    heldTicks += rest;
  }
  if (!Emit(error) || !encoder->Finish(error)) return false;
  return file.Commit(error);
}
