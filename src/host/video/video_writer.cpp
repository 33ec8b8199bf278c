#include "host/video/video_writer.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/common/hand_over.h"
#include "host/common/host_module.h"
#include "host/video/video_encoder.h"
#include "host/video/yuv_scaler.h"

namespace {

// Enough for the converter to run ahead while the encoder takes longer over some pictures.
constexpr size_t kPicturesInFlight = 8;

struct RasterCopy {
  IndexedPicture raster;
  PictureRect place;
};

struct YuvBuffer {
  std::vector<uint8_t> bytes;
  uint8_t* planes[3] = {};
  YuvPicture picture;
};

// The lower half of a picture, for the thread that makes it beside the converter; without a
// raster, the end.
struct Band {
  const RasterCopy* raster = nullptr;
  YuvBuffer* yuv = nullptr;
  bool moved = false;  // the raster's size or place differs from the last one's
};

// What goes down the pipeline: a picture (none: the last one again) or, with end set, the end.
template <typename Picture>
struct Step {
  std::unique_ptr<Picture> picture;
  int64_t ptsUs = 0;
  bool end = false;
};

void Allocate(int width, int height, YuvBuffer* out) {
  const int chromaWidth = (width + 1) / 2;
  const size_t luma = static_cast<size_t>(width) * height;
  const size_t chroma = static_cast<size_t>(chromaWidth) * ((height + 1) / 2);
  out->bytes.resize(luma + 2 * chroma);
  uint8_t* y = out->bytes.data();
  out->planes[0] = y;
  out->planes[1] = y + luma;
  out->planes[2] = y + luma + chroma;
  out->picture = YuvPicture{{out->planes[0], out->planes[1], out->planes[2]}, {width, chromaWidth, chromaWidth}};
}

}  // namespace

struct VideoWriter::Pipeline {
  Pipeline(VideoEncoder* created, int pictureWidth, int pictureHeight)
      : encoder(created), width(pictureWidth), height(pictureHeight) {
    for (size_t i = 0; i < kPicturesInFlight; ++i) {
      freeRasters.Put(std::make_unique<RasterCopy>());
      auto yuv = std::make_unique<YuvBuffer>();
      Allocate(width, height, yuv.get());
      freeYuv.Put(std::move(yuv));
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

  // Scales each new raster into a picture in YUV, the upper half here and the lower beside
  // it; repeats pass straight on.
  void Convert() {
    YuvScaler scaler;
    PictureRect placed;
    int scaledWidth = 0;
    int scaledHeight = 0;
    for (;;) {
      Step<RasterCopy> step = rasters.Take();
      if (step.end || step.picture == nullptr) {
        pictures.Put(Step<YuvBuffer>{nullptr, step.ptsUs, step.end});
        if (!step.end) continue;
        lowerHalves.Put(Band{});
        return;
      }
      const RasterCopy& r = *step.picture;
      const bool moved = r.place.x != placed.x || r.place.y != placed.y || r.place.width != placed.width ||
                         r.place.height != placed.height || r.raster.width != scaledWidth ||
                         r.raster.height != scaledHeight;
      placed = r.place;
      scaledWidth = r.raster.width;
      scaledHeight = r.raster.height;
      std::unique_ptr<YuvBuffer> yuv = freeYuv.Take();
      const Band band{&r, yuv.get(), moved};
      lowerHalves.Put(band);
      ScaleBand(&scaler, band, 0, Half());
      lowerHalvesDone.Take();
      freeRasters.Put(std::move(step.picture));
      pictures.Put(Step<YuvBuffer>{std::move(yuv), step.ptsUs, false});
    }
  }

  void ConvertLowerHalves() {
    YuvScaler scaler;
    for (;;) {
      const Band band = lowerHalves.Take();
      if (band.raster == nullptr) return;
      ScaleBand(&scaler, band, Half(), height);
      lowerHalvesDone.Put(true);
    }
  }

  // The first line of the lower half: even, so that each half has whole chroma rows.
  int Half() const { return height / 2 & ~1; }

  void ScaleBand(YuvScaler* scaler, const Band& band, int first, int last) const {
    const RasterCopy& r = *band.raster;
    if (band.moved) scaler->Configure(r.raster.width, r.raster.height, r.place, width, height);
    scaler->Scale(r.raster, band.yuv->planes[0], band.yuv->planes[1], band.yuv->planes[2], first, last);
  }

  // Encodes each picture; after a failure the rest is only taken, so no stage waits forever.
  void Encode() {
    std::unique_ptr<YuvBuffer> shown;
    for (;;) {
      Step<YuvBuffer> step = pictures.Take();
      if (step.end) return;
      if (step.picture != nullptr) {
        if (shown != nullptr) freeYuv.Put(std::move(shown));
        shown = std::move(step.picture);
      }
      std::string error;
      if (Failure().empty() && shown != nullptr && !encoder->Add(shown->picture, step.ptsUs, &error)) Fail(error);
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
  int width;
  int height;
  HandOver<std::unique_ptr<RasterCopy>> freeRasters{kPicturesInFlight};
  HandOver<std::unique_ptr<YuvBuffer>> freeYuv{kPicturesInFlight};
  HandOver<Step<RasterCopy>> rasters{kPicturesInFlight};
  HandOver<Step<YuvBuffer>> pictures{kPicturesInFlight};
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

bool VideoWriter::Open(const std::string& path, int width, int height, std::string* error) {
  using Create = VideoEncoder* (*)();
  const auto create =
      reinterpret_cast<Create>(HostModuleEntry("unchained_video.so", "UnchainedCreateVideoEncoder", error));
  if (create == nullptr) return false;
  std::unique_ptr<VideoEncoder> encoder(create());
  if (!encoder->Open(path, width, height, error)) return false;
  pipeline = std::make_unique<Pipeline>(encoder.release(), width, height);
  return true;
}

bool VideoWriter::Add(const Frame& frame, const PictureRect& place, std::string* error) {
  const int64_t pts = static_cast<int64_t>(frame.timeNs / 1000);
  if (pts <= lastPts) return true;  // two frames in one microsecond cannot both be shown
  lastPts = pts;
  std::unique_ptr<RasterCopy> copy = pipeline->freeRasters.Take();
  copy->raster.CopyFrom(frame);
  copy->place = place;
  pipeline->rasters.Put(Step<RasterCopy>{std::move(copy), pts, false});
  *error = pipeline->Failure();
  return error->empty();
}

bool VideoWriter::Repeat(uint64_t timeNs, std::string* error) {
  const int64_t pts = static_cast<int64_t>(timeNs / 1000);
  if (pts <= lastPts) return true;
  lastPts = pts;
  pipeline->rasters.Put(Step<RasterCopy>{nullptr, pts, false});
  *error = pipeline->Failure();
  return error->empty();
}

bool VideoWriter::Finish(std::string* error) {
  pipeline->Stop();
  *error = pipeline->Failure();
  return error->empty() && pipeline->encoder->Finish(error);
}
