// Animated lossless WebP through libwebp's animation encoder, which finds each frame's
// changed rectangle itself. Built as a module of its own (see host_module.h).
#include <webp/encode.h>
#include <webp/mux.h>

#include "host/video/clip_encoder.h"

namespace {

// One picture buffer, allocated in Open, is refilled for each frame. Nothing reaches the file
// until Finish, because libwebp assembles the whole animation in memory.
class WebpEncoder : public ClipEncoder {
 public:
  ~WebpEncoder() override {
    if (encoder != nullptr) WebPAnimEncoderDelete(encoder);
    WebPPictureFree(&frame);
  }

  bool Open(std::FILE* file, int width, int height, std::string* error) override {
    out = file;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config) || !WebPPictureInit(&frame)) {
      return Fail(error, "libwebp is not the version it was built with");
    }
    // Zero repeats the animation without end.
    options.anim_params.loop_count = 0;
    config.lossless = 1;
    config.exact = 1;
    // Little effort: the pictures are flat colours, and a long clip has thousands of them.
    config.method = 0;
    // In lossless mode quality sets the compression effort, not the loss.
    config.quality = 10;
    // Must be set before WebPPictureAlloc, which then allocates the argb plane that Add writes.
    frame.use_argb = 1;
    frame.width = width;
    frame.height = height;
    encoder = WebPAnimEncoderNew(width, height, &options);
    if (encoder == nullptr || !WebPPictureAlloc(&frame)) return Fail(error, "libwebp could not start the animation");
    return true;
  }

  // libwebp takes the time at which a frame starts, so the duration is added only after the frame
  // has gone in: durations of 100 and 50 give starts of 0 and 100, and an end at 150.
  bool Add(const ClipPicture& picture, const ClipPicture*, const ClipRect&, uint32_t duration,
           std::string* error) override {
    for (int y = 0; y < frame.height; ++y) {
      uint32_t* row = frame.argb + static_cast<size_t>(y) * frame.argb_stride;
      for (int x = 0; x < frame.width; ++x) row[x] = 0xFF000000u | picture.Colour(x, y);
    }
    if (!WebPAnimEncoderAdd(encoder, &frame, timestampMs, &config)) return Fail(error, WebPAnimEncoderGetError(encoder));
    timestampMs += static_cast<int>(duration);
    return true;
  }

  bool Finish(std::string* error) override {
    // A null frame marks the end of the input; its timestamp gives the last picture its duration.
    if (!WebPAnimEncoderAdd(encoder, nullptr, timestampMs, nullptr)) return Fail(error, WebPAnimEncoderGetError(encoder));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder, &data)) return Fail(error, WebPAnimEncoderGetError(encoder));
    const bool written = std::fwrite(data.bytes, 1, data.size, out) == data.size;
    // The assembled bytes belong to this method, so they are released before the result of the
    // write is looked at.
    WebPDataClear(&data);
    return written || Fail(error, "write failed");
  }

 private:
  static bool Fail(std::string* error, const std::string& message) {
    *error = "WebP: " + message;
    return false;
  }

  std::FILE* out = nullptr;
  WebPAnimEncoder* encoder = nullptr;
  WebPConfig config{};
  WebPPicture frame{};
  int timestampMs = 0;
};

}  // namespace

extern "C" ClipEncoder* UnchainedCreateWebpEncoder() { return new WebpEncoder; }
