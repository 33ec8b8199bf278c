#include "host/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>

#include "host/output_file.h"

namespace {

constexpr int kIoBufferBytes = 1 << 16;
constexpr AVRational kMicroseconds{1, 1000000};

int WriteToFile(void* opaque, uint8_t* data, int size) {  // not const before FFmpeg 6
  return std::fwrite(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(opaque)) == static_cast<size_t>(size)
             ? size
             : AVERROR(EIO);
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
  std::FILE* file = static_cast<std::FILE*>(opaque);
  if (whence == AVSEEK_SIZE) return -1;
  if (fseeko(file, offset, whence & ~AVSEEK_FORCE) != 0) return -1;
  return ftello(file);
}

std::string AvError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

}  // namespace

struct VideoWriter::Encoder {
  ~Encoder() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
    avformat_free_context(format);
  }

  // Everything the encoder has ready goes to the file.
  bool Drain(std::string* error) {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return (*error = AvError("video encoding failed", got), false);
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int wrote = av_interleaved_write_frame(format, packet);
      if (wrote < 0) return (*error = AvError(("cannot write " + file.Path()).c_str(), wrote), false);
    }
  }

  AtomicFile file;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int64_t lastPts = -1;
};

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::string& path, int width, int height, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' own progress talk is not ours to print
  encoder = std::make_unique<Encoder>();
  Encoder& e = *encoder;
  if (avformat_alloc_output_context2(&e.format, nullptr, nullptr, path.c_str()) < 0 || e.format == nullptr) {
    *error = "cannot write video " + path + ": name it .mp4 or .mkv";
    return false;
  }
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  const AVCodec* codec = h264 != nullptr ? h264 : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (codec == nullptr) return (*error = "no video encoder is installed (libavcodec with x264)", false);
  e.codec = avcodec_alloc_context3(codec);
  e.codec->width = width;
  e.codec->height = height;
  e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  e.codec->time_base = kMicroseconds;
  e.codec->framerate = AVRational{70, 1};
  e.codec->gop_size = 140;
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (h264 != nullptr) {
    av_opt_set(e.codec->priv_data, "preset", "veryfast", 0);
    av_opt_set(e.codec->priv_data, "crf", "18", 0);
  }
  int result = avcodec_open2(e.codec, codec, nullptr);
  if (result < 0) return (*error = AvError("cannot start the video encoder", result), false);
  e.stream = avformat_new_stream(e.format, nullptr);
  avcodec_parameters_from_context(e.stream->codecpar, e.codec);
  e.stream->time_base = kMicroseconds;
  if (!e.file.Open(path, error)) return false;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  e.io = avio_alloc_context(buffer, kIoBufferBytes, 1, e.file.Stream(), nullptr, WriteToFile, SeekInFile);
  e.format->pb = e.io;
  e.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  result = avformat_write_header(e.format, nullptr);
  if (result < 0) return (*error = AvError(("cannot write " + path).c_str(), result), false);
  e.frame = av_frame_alloc();
  e.frame->format = AV_PIX_FMT_YUV420P;
  e.frame->width = width;
  e.frame->height = height;
  if (av_frame_get_buffer(e.frame, 0) < 0) return (*error = "out of memory for the video", false);
  e.packet = av_packet_alloc();
  // 0x00RRGGBB in memory, low byte first, is B, G, R, unused.
  e.scaler = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                            nullptr, nullptr);
  return e.scaler != nullptr || (*error = "cannot convert colours for the video", false);
}

bool VideoWriter::Add(const uint32_t* pixels, uint64_t timeNs, std::string* error) {
  Encoder& e = *encoder;
  const int64_t pts = static_cast<int64_t>(timeNs / 1000);
  if (pts <= e.lastPts) return true;  // two frames in one microsecond cannot both be shown
  e.lastPts = pts;
  if (av_frame_make_writable(e.frame) < 0) return (*error = "out of memory for the video", false);
  const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pixels)};
  const int stride[1] = {e.codec->width * 4};
  sws_scale(e.scaler, source, stride, 0, e.codec->height, e.frame->data, e.frame->linesize);
  e.frame->pts = pts;
  const int sent = avcodec_send_frame(e.codec, e.frame);
  if (sent < 0) return (*error = AvError("video encoding failed", sent), false);
  return e.Drain(error);
}

bool VideoWriter::Finish(std::string* error) {
  Encoder& e = *encoder;
  avcodec_send_frame(e.codec, nullptr);
  if (!e.Drain(error)) return false;
  const int result = av_write_trailer(e.format);
  if (result < 0) return (*error = AvError(("cannot write " + e.file.Path()).c_str(), result), false);
  avio_flush(e.io);
  return e.file.Commit(error);
}
