/*
 * Passes pictures through two worker threads, one that scales and converts to YUV and one that
 * encodes, joined by bounded queues. Add fills a recycled raster buffer and queues it; Convert
 * turns it into a recycled YUV buffer; Encode hands that to the encoder and later returns it.
 * Repeats and the end travel the same queues as steps without a picture, so order is kept. Open
 * must succeed before Add, Repeat or Finish, which use the pipeline unchecked. An encoding failure
 * is stored under a mutex and reaches the caller from a later call.
 */
#include "host/video_writer.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/hand_over.h"
#include "host/host_module.h"
#include "host/sharp_scaler.h"
#include "host/video_encoder.h"

namespace {

// Both the number of buffers of each kind and the capacity of each queue, which bounds the memory
// held however slow the encoder is.
constexpr size_t kPicturesInFlight = 3;

struct RasterCopy {
  IndexedPicture raster;
  PictureRect place;
};

struct YuvBuffer {
  std::vector<uint8_t> bytes;
  YuvPicture picture;
};

// What goes down the pipeline: a picture (none: the last one again) or, with end set, the end.
template <typename Picture>
struct Step {
  std::unique_ptr<Picture> picture;
  int64_t ptsUs = 0;
  bool end = false;
};

// BT.601 limited range, as H.264 players expect by default.
inline uint8_t Luma(uint32_t c) {
  const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF), b = static_cast<int>(c & 0xFF);
  // The weights sum to 220, so white gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235; black
  // gives 16.
  return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// Chroma of the 2x2 block's summed components (each 0-1020).
inline void Chroma(int r, int g, int b, uint8_t* u, uint8_t* v) {
  *u = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
  *v = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
}

void ConvertToYuv(const uint32_t* rgb, int width, int height, YuvBuffer* out) {
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  // Chroma sizes round up: a 5x3 picture takes 15 + 2 * (3 * 2) = 27 bytes.
  out->bytes.resize(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(chromaWidth) * chromaHeight);
  uint8_t* y = out->bytes.data();
  uint8_t* u = y + static_cast<size_t>(width) * height;
  uint8_t* v = u + static_cast<size_t>(chromaWidth) * chromaHeight;
  // The planes point into bytes, so the picture holds only until bytes is resized again.
  out->picture = YuvPicture{{y, u, v}, {width, chromaWidth, chromaWidth}};
  for (int row = 0; row < height; ++row) {
    const uint32_t* in = rgb + static_cast<size_t>(row) * width;
    uint8_t* luma = y + static_cast<size_t>(row) * width;
    for (int x = 0; x < width; ++x) luma[x] = Luma(in[x]);
  }
  for (int row = 0; row < chromaHeight; ++row) {
    const uint32_t* top = rgb + static_cast<size_t>(2 * row) * width;
    // With an odd height the last row stands in for the missing one below, so a block still sums
    // four pixels.
    const uint32_t* bottom = 2 * row + 1 < height ? top + width : top;
    for (int x = 0; x < chromaWidth; ++x) {
      const int x1 = 2 * x + 1 < width ? 2 * x + 1 : 2 * x;
      const uint32_t four[4] = {top[2 * x], top[x1], bottom[2 * x], bottom[x1]};
      int r = 0, g = 0, b = 0;
      for (const uint32_t c : four) {
        r += static_cast<int>(c >> 16 & 0xFF);
        g += static_cast<int>(c >> 8 & 0xFF);
        b += static_cast<int>(c & 0xFF);
      }
      // Chroma takes sums, not means: its shift by 10 includes the division by four. A pure blue
      // block has b = 1020 and gives u = 240, v = 110.
      Chroma(r, g, b, &u[static_cast<size_t>(row) * chromaWidth + x], &v[static_cast<size_t>(row) * chromaWidth + x]);
    }
  }
}

}  // namespace

struct VideoWriter::Pipeline {
  Pipeline(VideoEncoder* created, int pictureWidth, int pictureHeight)
      : encoder(created), width(pictureWidth), height(pictureHeight) {
    for (size_t i = 0; i < kPicturesInFlight; ++i) {
      freeRasters.Put(std::make_unique<RasterCopy>());
      freeYuv.Put(std::make_unique<YuvBuffer>());
    }
    // Started last, once the queues exist and the free buffers are in them.
    converter = std::thread([this] { Convert(); });
    writer = std::thread([this] { Encode(); });
  }
  ~Pipeline() { Stop(); }

  void Stop() {
    if (!converter.joinable()) return;
    // The end queues behind pictures already handed over, so those are still processed; Convert
    // passes it on to Encode, which lets both joins return.
    rasters.Put(Step<RasterCopy>{nullptr, 0, true});
    converter.join();
    writer.join();
  }

  // Scales each new raster into the picture and converts it; repeats pass straight on.
  void Convert() {
    SharpScaler scaler;
    std::vector<uint32_t> rgb(static_cast<size_t>(width) * height, 0);
    PictureRect placed;
    int scaledWidth = 0;
    int scaledHeight = 0;
    for (;;) {
      Step<RasterCopy> step = rasters.Take();
      if (step.end || step.picture == nullptr) {
        pictures.Put(Step<YuvBuffer>{nullptr, step.ptsUs, step.end});
        if (step.end) return;
        continue;
      }
      const RasterCopy& r = *step.picture;
      const bool moved = r.place.x != placed.x || r.place.y != placed.y || r.place.width != placed.width ||
                         r.place.height != placed.height || r.raster.width != scaledWidth || r.raster.height != scaledHeight;
      if (moved) {
        scaler.Configure(r.raster.width, r.raster.height, r.place.width, r.place.height, false);
        // Scaling writes only inside the place, so pixels of the former place would otherwise stay
        // visible around the new one.
        std::fill(rgb.begin(), rgb.end(), 0);
        placed = r.place;
        scaledWidth = r.raster.width;
        scaledHeight = r.raster.height;
      }
      scaler.Scale(r.raster.View(), nullptr, &rgb[static_cast<size_t>(r.place.y) * width + r.place.x], width);
      // Given back before waiting for a YUV buffer, so the caller can fill it meanwhile; r must
      // not be used after this.
      freeRasters.Put(std::move(step.picture));
      std::unique_ptr<YuvBuffer> yuv = freeYuv.Take();
      ConvertToYuv(rgb.data(), width, height, yuv.get());
      pictures.Put(Step<YuvBuffer>{std::move(yuv), step.ptsUs, false});
    }
  }

  // Encodes each picture; after a failure the rest is only taken, so no stage waits forever.
  void Encode() {
    std::unique_ptr<YuvBuffer> shown;
    for (;;) {
      Step<YuvBuffer> step = pictures.Take();
      if (step.end) return;
      if (step.picture != nullptr) {
        // The shown buffer is kept until a new picture replaces it, since a repeat encodes it
        // again.
        if (shown != nullptr) freeYuv.Put(std::move(shown));
        shown = std::move(step.picture);
      }
      std::string error;
      if (Failure().empty() && shown != nullptr && !encoder->Add(shown->picture, step.ptsUs, &error)) Fail(error);
    }
  }

  void Fail(const std::string& error) {
    std::lock_guard<std::mutex> lock(failureMutex);
    // Only the first failure is kept.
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
  std::mutex failureMutex;
  std::string failure;
  std::thread converter;
  std::thread writer;
};

VideoWriter::VideoWriter() = default;
// Defined here, where Pipeline is complete, as the unique_ptr's deletion requires.
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::string& path, int width, int height, std::string* error) {
  using Create = VideoEncoder* (*)();
  const auto create = reinterpret_cast<Create>(HostModuleEntry("unchained_video.so", "UnchainedCreateVideoEncoder", error));
  if (create == nullptr) return false;
  std::unique_ptr<VideoEncoder> encoder(create());
  if (!encoder->Open(path, width, height, error)) return false;
  // The pipeline takes ownership of the encoder, and exists only once the encoder has opened.
  pipeline = std::make_unique<Pipeline>(encoder.release(), width, height);
  return true;
}

bool VideoWriter::Add(const Frame& frame, const PictureRect& place, std::string* error) {
  // Rounded down to microseconds: 1000 ns and 1999 ns both become 1, and the second is dropped as
  // a success.
  const int64_t pts = static_cast<int64_t>(frame.timeNs / 1000);
  if (pts <= lastPts) return true;  // two frames in one microsecond cannot both be shown
  lastPts = pts;
  std::unique_ptr<RasterCopy> copy = pipeline->freeRasters.Take();
  // Copied because the converter reads the pixels after this call has returned.
  copy->raster.CopyFrom(frame);
  copy->place = place;
  pipeline->rasters.Put(Step<RasterCopy>{std::move(copy), pts, false});
  *error = pipeline->Failure();
  return error->empty();
}

bool VideoWriter::Repeat(uint64_t timeNs, std::string* error) {
  const int64_t pts = static_cast<int64_t>(timeNs / 1000);
  if (pts <= lastPts) return true;
  // Shared with Add, so times rise strictly across new and repeated pictures.
  lastPts = pts;
  pipeline->rasters.Put(Step<RasterCopy>{nullptr, pts, false});
  *error = pipeline->Failure();
  return error->empty();
}

bool VideoWriter::Finish(std::string* error) {
  // Joining both threads first means every queued picture has been taken and the encoder is no
  // longer in use by the writer thread.
  pipeline->Stop();
  *error = pipeline->Failure();
  return error->empty() && pipeline->encoder->Finish(error);
}
