#include "host/video/video_writer.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/common/hand_over.h"
#include "host/common/host_module.h"
#include "host/video/lossless_canvas.h"
#include "host/video/video_encoder.h"
#include "host/video/yuv_scaler.h"
#include "platform/display_timing.h"

namespace {

// Enough for the converter to run ahead while the encoder takes longer over some pictures.
constexpr size_t kPicturesInFlight = 8;
// The H.264 picture: the 4:3 area of a 3x window.
constexpr int kH264Width = 960;
constexpr int kH264Height = 720;
constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kNsPerMicrosecond = 1000;

bool SameRect(const PictureRect& a, const PictureRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

struct VideoBuffer {
  std::vector<uint8_t> bytes;
  uint8_t* planes[3] = {};
  VideoPicture picture;
};

// What goes down the pipeline: a picture (none: the last one again) or, with end set, the end.
template <typename Picture>
struct Step {
  std::unique_ptr<Picture> picture;
  int64_t pts = 0;
  bool end = false;
};

void Allocate(const VideoFormat& format, VideoBuffer* out) {
  if (format.codec == VideoCodec::LosslessRgb) {
    out->bytes.resize(static_cast<size_t>(format.width) * format.height * 4);
    out->planes[0] = out->bytes.data();
    out->picture = VideoPicture{{out->planes[0]}, {format.width * 4}};
    return;
  }
  const int chromaWidth = (format.width + 1) / 2;
  const size_t luma = static_cast<size_t>(format.width) * format.height;
  const size_t chroma = static_cast<size_t>(chromaWidth) * ((format.height + 1) / 2);
  out->bytes.resize(luma + 2 * chroma);
  uint8_t* y = out->bytes.data();
  out->planes[0] = y;
  out->planes[1] = y + luma;
  out->planes[2] = y + luma + chroma;
  out->picture = VideoPicture{{out->planes[0], out->planes[1], out->planes[2]}, {format.width, chromaWidth, chromaWidth}};
}

// The refresh rate of the 400-line modes: the dot clock over the dots of a frame in the
// timing the display starts with (25.175 MHz, 100 characters of 8 dots by 449 lines).
Ratio ShowFrameRate() {
  const DisplayTiming powerOn;
  return Ratio{static_cast<int64_t>(powerOn.dotClockHz), static_cast<int64_t>(powerOn.frameDots)};
}

VideoFormat FormatFor(const VideoSettings& settings) {
  VideoFormat format;
  format.codec = settings.lossless ? VideoCodec::LosslessRgb : VideoCodec::H264;
  format.width = settings.lossless ? kLosslessWidth : kH264Width;
  format.height = settings.lossless ? kLosslessHeight : kH264Height;
  if (settings.framesPerSecond > 0) {
    format.tick = Ratio{1, settings.framesPerSecond};
    format.frameRate = Ratio{settings.framesPerSecond, 1};
  } else {
    format.tick = Ratio{1, kNsPerSecond / kNsPerMicrosecond};
    format.frameRate = ShowFrameRate();
  }
  return format;
}

}  // namespace

struct VideoWriter::RasterCopy {
  IndexedPicture raster;
  PictureRect active;
  PictureRect place;  // H.264: where the raster goes on the picture
};

struct VideoWriter::Pipeline {
  // The lower half of a picture, for the thread that makes it beside the converter; without
  // a raster, the end.
  struct Band {
    const RasterCopy* raster = nullptr;
    VideoBuffer* picture = nullptr;
    bool moved = false;  // the raster's size or place differs from the last one's
  };

  Pipeline(VideoEncoder* created, const VideoFormat& videoFormat, PictureLook pictureLook)
      : encoder(created), format(videoFormat), look(pictureLook) {
    for (size_t i = 0; i < kPicturesInFlight; ++i) {
      freeRasters.Put(std::make_unique<RasterCopy>());
      auto picture = std::make_unique<VideoBuffer>();
      Allocate(format, picture.get());
      freePictures.Put(std::move(picture));
    }
    converter = std::thread([this] { Convert(); });
    lowerConverter = std::thread([this] { ConvertLowerHalves(); });
    writer = std::thread([this] { Encode(); });
  }
  ~Pipeline() { Stop(); }

  void Stop() {
    if (!converter.joinable()) return;
    rasters.Put(Step<RasterCopy>{nullptr, 0, true});
    converter.join();
    lowerConverter.join();
    writer.join();
  }

  // Scales each new raster into a picture, the upper half here and the lower beside it;
  // repeats pass straight on.
  void Convert() {
    YuvScaler scaler;
    PictureRect placed;
    PictureRect active;
    int scaledWidth = 0;
    int scaledHeight = 0;
    for (;;) {
      Step<RasterCopy> step = rasters.Take();
      if (step.end || step.picture == nullptr) {
        pictures.Put(Step<VideoBuffer>{nullptr, step.pts, step.end});
        if (!step.end) continue;
        lowerHalves.Put(Band{});
        return;
      }
      const RasterCopy& r = *step.picture;
      const bool moved = !SameRect(r.place, placed) || !SameRect(r.active, active) || r.raster.width != scaledWidth ||
                         r.raster.height != scaledHeight;
      placed = r.place;
      active = r.active;
      scaledWidth = r.raster.width;
      scaledHeight = r.raster.height;
      std::unique_ptr<VideoBuffer> picture = freePictures.Take();
      const Band band{&r, picture.get(), moved};
      lowerHalves.Put(band);
      ScaleBand(&scaler, band, 0, Half());
      lowerHalvesDone.Take();
      freeRasters.Put(std::move(step.picture));
      pictures.Put(Step<VideoBuffer>{std::move(picture), step.pts, false});
    }
  }

  void ConvertLowerHalves() {
    YuvScaler scaler;
    for (;;) {
      const Band band = lowerHalves.Take();
      if (band.raster == nullptr) return;
      ScaleBand(&scaler, band, Half(), format.height);
      lowerHalvesDone.Put(true);
    }
  }

  // The first line of the lower half: even, so that each half has whole chroma rows.
  int Half() const { return format.height / 2 & ~1; }

  void ScaleBand(YuvScaler* scaler, const Band& band, int first, int last) const {
    const RasterCopy& r = *band.raster;
    uint8_t* const* planes = band.picture->planes;
    if (format.codec == VideoCodec::LosslessRgb) {
      DrawLosslessRows(r.raster.View(), r.active, reinterpret_cast<uint32_t*>(planes[0]), first, last);
      return;
    }
    if (band.moved) scaler->Configure(r.raster.width, r.raster.height, r.place, format.width, format.height, look);
    scaler->Scale(r.raster, planes[0], planes[1], planes[2], first, last);
  }

  // Encodes each picture; after a failure the rest is only taken, so no stage waits forever.
  void Encode() {
    std::unique_ptr<VideoBuffer> shown;
    for (;;) {
      Step<VideoBuffer> step = pictures.Take();
      if (step.end) return;
      const bool repeat = step.picture == nullptr;
      if (!repeat) {
        if (shown != nullptr) freePictures.Put(std::move(shown));
        shown = std::move(step.picture);
      }
      std::string error;
      if (!Failure().empty() || shown == nullptr) continue;
      const bool encoded = repeat ? encoder->Repeat(shown->picture, step.pts, &error)
                                  : encoder->Add(shown->picture, step.pts, &error);
      if (!encoded) Fail(error);
    }
  }

  void Fail(const std::string& error) {
    std::lock_guard<std::mutex> lock(failureMutex);
    if (failure.empty()) failure = error;
  }
  std::string Failure() {
    std::lock_guard<std::mutex> lock(failureMutex);
    return failure;
  }

  std::unique_ptr<VideoEncoder> encoder;
  VideoFormat format;
  PictureLook look;
  HandOver<std::unique_ptr<RasterCopy>> freeRasters{kPicturesInFlight};
  HandOver<std::unique_ptr<VideoBuffer>> freePictures{kPicturesInFlight};
  HandOver<Step<RasterCopy>> rasters{kPicturesInFlight};
  HandOver<Step<VideoBuffer>> pictures{kPicturesInFlight};
  HandOver<Band> lowerHalves{1};
  HandOver<bool> lowerHalvesDone{1};
  std::mutex failureMutex;
  std::string failure;
  std::thread converter;
  std::thread lowerConverter;
  std::thread writer;
};

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const VideoSettings& settings, std::string* error) {
  using Create = VideoEncoder* (*)();
  const auto create =
      reinterpret_cast<Create>(HostModuleEntry("unchained_video.so", "UnchainedCreateVideoEncoder", error));
  if (create == nullptr) return false;
  const VideoFormat format = FormatFor(settings);
  std::unique_ptr<VideoEncoder> encoder(create());
  if (!encoder->Open(settings.path, format, error)) return false;
  pipeline = std::make_unique<Pipeline>(encoder.release(), format, settings.look);
  framesPerSecond = settings.framesPerSecond;
  aspect = settings.aspect;
  return true;
}

std::unique_ptr<VideoWriter::RasterCopy> VideoWriter::Copy(const Frame& frame) {
  std::unique_ptr<RasterCopy> copy = pipeline->freeRasters.Take();
  copy->raster.CopyFrom(frame);
  copy->active = PictureRect{frame.activeX, frame.activeY, frame.activeWidth, frame.activeHeight};
  copy->place = FitPicture(frame.rasterWidth, frame.rasterHeight, frame.activeWidth, frame.activeHeight,
                           pipeline->format.width, pipeline->format.height, aspect);
  return copy;
}

bool VideoWriter::Send(std::unique_ptr<RasterCopy> picture, int64_t pts, std::string* error) {
  pipeline->rasters.Put(Step<RasterCopy>{std::move(picture), pts, false});
  *error = pipeline->Failure();
  return error->empty();
}

bool VideoWriter::ShowUntil(uint64_t timeNs, std::string* error) {
  // Output frame k is at k / framesPerSecond seconds.
  while (nextTick * kNsPerSecond < static_cast<int64_t>(timeNs) * framesPerSecond) {
    if (!Send(std::move(unsent), nextTick++, error)) return false;
  }
  return true;
}

bool VideoWriter::Add(const Frame& frame, std::string* error) {
  const PictureRect raster{0, 0, frame.rasterWidth, frame.rasterHeight};
  const PictureRect active{frame.activeX, frame.activeY, frame.activeWidth, frame.activeHeight};
  const bool again = started && frame.unchanged && SameRect(raster, lastRaster) && SameRect(active, lastActive);
  lastRaster = raster;
  lastActive = active;
  if (framesPerSecond == 0) {
    const int64_t pts = static_cast<int64_t>(frame.timeNs) / kNsPerMicrosecond;
    if (pts <= lastPts) return true;  // two frames in one microsecond cannot both be shown
    lastPts = pts;
    started = true;
    return Send(again ? nullptr : Copy(frame), pts, error);
  }
  if (!started) nextTick = (static_cast<int64_t>(frame.timeNs) * framesPerSecond + kNsPerSecond - 1) / kNsPerSecond;
  started = true;
  if (!ShowUntil(frame.timeNs, error)) return false;
  if (again) return true;
  // A picture replaced before any output frame showed it is not encoded at all.
  if (unsent != nullptr) pipeline->freeRasters.Put(std::move(unsent));
  unsent = Copy(frame);
  return true;
}

bool VideoWriter::Finish(std::string* error) {
  // Resampled: the last picture is shown at one more output frame, the next.
  if (framesPerSecond > 0 && started && !Send(std::move(unsent), nextTick, error)) return false;
  pipeline->Stop();
  *error = pipeline->Failure();
  return error->empty() && pipeline->encoder->Finish(error);
}
