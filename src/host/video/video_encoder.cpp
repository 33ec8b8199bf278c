/*
 * Encodes pictures with libavcodec and muxes them with libavformat into an output file of the
 * host's own. Open sets up the container, codec, stream and output in that order; Add copies a
 * picture into a reused frame and sends it, and Drain passes each finished packet to Write. Repeat
 * skips the encoder where every packet stands alone and writes the last one again at a new time.
 * Finish empties the encoder, writes the trailer and commits the file, so nothing can be added
 * after it.
 */
#include "host/video/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/output_file.h"

namespace {

constexpr int kIoBufferBytes = 1 << 16;

int WriteToFile(void* opaque, uint8_t* data, int size) {  // not const before FFmpeg 6
  // fwrite need not set errno on a short write, so it is cleared first to keep an old error from
  // being reported; EIO stands in when none was set.
  errno = 0;
  if (std::fwrite(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(opaque)) == static_cast<size_t>(size)) {
    return size;
  }
  return AVERROR(errno != 0 ? errno : EIO);
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
  std::FILE* file = static_cast<std::FILE*>(opaque);
  // AVSEEK_SIZE asks for the file's size instead of a move, and -1 says that it is not available.
  if (whence == AVSEEK_SIZE) return -1;
  // AVSEEK_FORCE is a flag of FFmpeg's own that fseeko does not know, so it is masked out.
  if (fseeko(file, offset, whence & ~AVSEEK_FORCE) != 0) return -1;
  return ftello(file);
}

std::string AvError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

AVRational Rational(const Ratio& ratio) {
  AVRational reduced{0, 1};
  // Takes 64-bit terms, reduces them and fits them into the int fields of AVRational.
  av_reduce(&reduced.num, &reduced.den, ratio.num, ratio.den, INT32_MAX);
  return reduced;
}

// The display aspect every export keeps: the 4:3 of the monitor.
AVRational SampleAspectFor(int width, int height) { return Rational(Ratio{4LL * height, 3LL * width}); }

}  // namespace

class FfmpegEncoder final : public VideoEncoder {
 public:
  // Also runs after an Open that failed halfway, which works because these calls accept null
  // pointers. The buffer is freed through io, since libavformat may have replaced the one Open
  // allocated, and it must go before the context that points to it.
  ~FfmpegEncoder() override {
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_packet_free(&lastPacket);
    avcodec_free_context(&codec);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
    avformat_free_context(format);
  }

  bool Open(const std::string& path, const VideoFormat& videoFormat, std::string* error) override;
  bool Add(const VideoPicture& picture, int64_t pts, std::string* error) override;
  bool Repeat(const VideoPicture& picture, int64_t pts, std::string* error) override;
  bool Finish(std::string* error) override;

 private:
  bool StartCodec(const VideoFormat& videoFormat, std::string* error);
  bool Drain(std::string* error);
  bool Write(std::string* error);

  AtomicFile file;
  bool intraOnly = false;  // every packet stands alone, so a repeat can be the last one again
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVPacket* lastPacket = nullptr;
};

bool FfmpegEncoder::StartCodec(const VideoFormat& videoFormat, std::string* error) {
  const bool lossless = videoFormat.codec == VideoCodec::LosslessRgb;
  // Without libx264 the MPEG-4 encoder is the fallback; h264 then stays null, which also keeps the
  // x264 options below from being set.
  const AVCodec* h264 = lossless ? nullptr : avcodec_find_encoder_by_name("libx264");
  const AVCodec* chosen = lossless ? avcodec_find_encoder(AV_CODEC_ID_FFV1)
                                   : h264 != nullptr ? h264 : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (chosen == nullptr) {
    *error = lossless ? "no FFV1 encoder is installed (libavcodec)" : "no video encoder is installed (libavcodec with x264)";
    return false;
  }
  codec = avcodec_alloc_context3(chosen);
  codec->width = videoFormat.width;
  codec->height = videoFormat.height;
  // BGR0 lies in memory as blue, green, red and an unused byte, which is a 0x00RRGGBB value on a
  // little-endian machine.
  codec->pix_fmt = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  codec->time_base = Rational(videoFormat.tick);
  codec->framerate = Rational(videoFormat.frameRate);
  // For 720 x 480 this is 1920:2160, or 8:9: 720 pixels then look 640 wide against 480 lines,
  // which is 4:3.
  codec->sample_aspect_ratio = SampleAspectFor(videoFormat.width, videoFormat.height);
  // Containers such as MP4 keep the codec's setup in their header and not in the stream, and the
  // encoder has to know this before it is opened.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (lossless) {
    // Version 3 codes slices side by side on threads and checks each with a CRC.
    codec->gop_size = 1;
    codec->level = 3;
    codec->slices = 4;
    codec->thread_type = FF_THREAD_SLICE;
    // 0 lets libavcodec choose the number of threads.
    codec->thread_count = 0;
    // Follows from the gop_size of 1: every frame is a key frame, which is what Repeat relies on.
    intraOnly = true;
  } else {
    codec->gop_size = 140;
  }
  if (h264 != nullptr) {
    av_opt_set(codec->priv_data, "preset", "veryfast", 0);
    av_opt_set(codec->priv_data, "crf", "18", 0);
    // The stream declares the nominal rate; the frames keep their own times all the same.
    av_opt_set(codec->priv_data, "x264-params", "force-cfr=1", 0);
  }
  const int result = avcodec_open2(codec, chosen, nullptr);
  // The comma expression sets the message and then yields false, a form used for the failures
  // below too.
  if (result < 0) return (*error = AvError("cannot start the video encoder", result), false);
  return true;
}

bool FfmpegEncoder::Open(const std::string& path, const VideoFormat& videoFormat, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' own progress talk is not ours to print
  // The container is picked by the path's extension, so an unknown one fails here.
  if (avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0 || format == nullptr) {
    *error = "cannot write video " + path + ": name it .mp4 or .mkv";
    return false;
  }
  // The codec has to be open before its parameters are copied to the stream, as opening it fills
  // in the header data. It also comes before the file, so a missing encoder is reported before any
  // output is opened.
  if (!StartCodec(videoFormat, error)) return false;
  stream = avformat_new_stream(format, nullptr);
  avcodec_parameters_from_context(stream->codecpar, codec);
  // This is only a wish: writing the header may change the stream's time base, which is why Write
  // rescales each packet.
  stream->time_base = codec->time_base;
  stream->avg_frame_rate = codec->framerate;
  stream->r_frame_rate = codec->framerate;
  stream->sample_aspect_ratio = codec->sample_aspect_ratio;
  if (!file.Open(path, error)) return false;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  // The 1 makes the context writable, and there is no read callback. Seeking is needed for muxers
  // that go back to fill in sizes, as MP4 does.
  io = avio_alloc_context(buffer, kIoBufferBytes, 1, file.Stream(), nullptr, WriteToFile, SeekInFile);
  format->pb = io;
  // Tells libavformat that pb belongs to the caller, so it does not close it.
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // MP4's edit list counts in the movie's time scale: in microseconds, it keeps the first
  // frame at its own time.
  AVDictionary* muxing = nullptr;
  av_dict_set(&muxing, "movie_timescale", "1000000", 0);
  int result = avformat_write_header(format, &muxing);
  // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
  // whether or not the call succeeded.
  av_dict_free(&muxing);
  if (result < 0) return (*error = AvError(("cannot write " + path).c_str(), result), false);
  frame = av_frame_alloc();
  frame->format = codec->pix_fmt;
  frame->width = codec->width;
  frame->height = codec->height;
  // Format, width and height must be set before this, as they decide the size of the planes.
  if (av_frame_get_buffer(frame, 0) < 0) return (*error = "out of memory for the video", false);
  packet = av_packet_alloc();
  lastPacket = av_packet_alloc();
  return true;
}

// The packet to the file, kept first where a repeat may need it again.
bool FfmpegEncoder::Write(std::string* error) {
  if (intraOnly) {
    // The copy is taken before the rescaling and the write, because av_interleaved_write_frame
    // takes over the packet's data and leaves it blank. In a repeat, packet holds its own
    // reference, so dropping lastPacket's does not free the data.
    av_packet_unref(lastPacket);
    if (av_packet_ref(lastPacket, packet) < 0) return (*error = "out of memory for the video", false);
  }
  av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
  packet->stream_index = stream->index;
  const int wrote = av_interleaved_write_frame(format, packet);
  if (wrote < 0) return (*error = AvError(("cannot write " + file.Path()).c_str(), wrote), false);
  return true;
}

// Everything the encoder has ready goes to the file.
bool FfmpegEncoder::Drain(std::string* error) {
  for (;;) {
    const int got = avcodec_receive_packet(codec, packet);
    // EAGAIN means that the encoder wants another picture first, EOF that it has been emptied
    // after Finish; neither is a failure.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return (*error = AvError("video encoding failed", got), false);
    if (!Write(error)) return false;
  }
}

bool FfmpegEncoder::Add(const VideoPicture& picture, int64_t pts, std::string* error) {
  // The encoder may still hold the buffers of the picture sent before; this gives the frame new
  // ones in that case, so that picture is not overwritten.
  if (av_frame_make_writable(frame) < 0) return (*error = "out of memory for the video", false);
  const bool packed = codec->pix_fmt == AV_PIX_FMT_BGR0;
  for (int p = 0; p < (packed ? 1 : 3); ++p) {
    // Planes 1 and 2 of YUV 4:2:0 have half the size each way, rounded up: 201 lines of brightness
    // go with 101 of colour.
    const int rows = p == 0 ? codec->height : (codec->height + 1) / 2;
    const int bytes = packed ? codec->width * 4 : p == 0 ? codec->width : (codec->width + 1) / 2;
    for (int y = 0; y < rows; ++y) {
      // Rows are copied one at a time because the frame's rows may be padded to a different stride
      // from the picture's.
      std::memcpy(frame->data[p] + static_cast<ptrdiff_t>(y) * frame->linesize[p],
                  picture.planes[p] + static_cast<ptrdiff_t>(y) * picture.strides[p], static_cast<size_t>(bytes));
    }
  }
  // Counted in the codec's time base, the tick of the video format.
  frame->pts = pts;
  const int sent = avcodec_send_frame(codec, frame);
  if (sent < 0) return (*error = AvError("video encoding failed", sent), false);
  return Drain(error);
}

bool FfmpegEncoder::Repeat(const VideoPicture& picture, int64_t pts, std::string* error) {
  // The picture is encoded in full where packets depend on each other, or where there is no
  // earlier packet to repeat.
  if (!intraOnly || lastPacket->data == nullptr) return Add(picture, pts, error);
  if (av_packet_ref(packet, lastPacket) < 0) return (*error = "out of memory for the video", false);
  // Both times are replaced, still in the codec's time base, as Write does the rescaling. They can
  // be equal because no frame is reordered.
  packet->pts = pts;
  packet->dts = pts;
  return Write(error);
}

bool FfmpegEncoder::Finish(std::string* error) {
  // A null picture marks the end of the input, and the encoder then hands out the packets it was
  // holding back. They must all be written before the trailer.
  avcodec_send_frame(codec, nullptr);
  if (!Drain(error)) return false;
  const int result = av_write_trailer(format);
  if (result < 0) return (*error = AvError(("cannot write " + file.Path()).c_str(), result), false);
  // Pushes what is left in the I/O buffer through WriteToFile; the file must have it before it is
  // committed.
  avio_flush(io);
  return file.Commit(error);
}

// The caller owns the encoder and has to delete it. C linkage keeps the name plain, so it can be
// looked up in a loaded module.
extern "C" VideoEncoder* UnchainedCreateVideoEncoder() { return new FfmpegEncoder; }
