/*
 * Writes a run's displayed frames as JSON text, one object a line, on the caller's own thread.
 * FrameLogLineOf gathers a frame's fields without copying its picture, Add formats them into a
 * memory buffer, and the buffer goes to the file once it reaches 1 MiB. Open must come first;
 * Finish adds the end line, writes what is left and commits the file. The first failure stays in
 * error and makes later calls of Add and Finish fail until the next Open.
 */
#include "host/frame_log.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;
constexpr size_t FlushBytes = 1 << 20;

constexpr std::array<char, 512> BuildHexPairs() {
  constexpr char digits[] = "0123456789abcdef";
  std::array<char, 512> pairs{};
  for (size_t i = 0; i < 256; ++i) {
    pairs[i * 2] = digits[i >> 4];
    pairs[i * 2 + 1] = digits[i & 15];
  }
  return pairs;
}
constexpr std::array<char, 512> HexPairs = BuildHexPairs();

void AppendHexByte(std::string* out, uint8_t value) { out->append(&HexPairs[value * 2u], 2); }

void AppendNumber(std::string* out, uint64_t value) {
  // 20 digits hold the largest 64-bit value, 18446744073709551615, so to_chars cannot run out of
  // room. It writes no terminator, hence the append up to result.ptr.
  char digits[20];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, result.ptr);
}

void AppendSignedNumber(std::string* out, int value) {
  char digits[12];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, result.ptr);
}

void AppendJsonString(std::string* out, std::string_view text) {
  out->push_back('"');
  for (const char c : text) {
    // char may be signed: without the cast a UTF-8 byte such as 0xC3 would compare below 0x20 and
    // be escaped as a control character.
    const uint8_t byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (byte < 0x20) {
      out->append("\\u00");
      AppendHexByte(out, byte);
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

}  // namespace

uint64_t Fnv1a64(std::span<const uint8_t> bytes) {
  uint64_t hash = FnvOffsetBasis;
  for (const uint8_t byte : bytes) {
    hash = (hash ^ byte) * FnvPrime;
  }
  return hash;
}

// The line borrows its picture, palette and scene name, so it is good only while frame, its image
// and the text behind scene live.
FrameLogLine FrameLogLineOf(const Frame& frame, std::string_view scene, uint32_t sceneFrame) {
  FrameLogLine line;
  line.frame = frame.number;
  line.timeNs = frame.timeNs;
  line.scene = scene;
  line.sceneFrame = sceneFrame;
  line.mode = frame.mode;
  line.start = frame.startAddress;
  line.lineCompare = frame.lineCompare;
  const size_t pixels = frame.image == nullptr ? 0 : static_cast<size_t>(frame.imageWidth) * frame.imageHeight;
  line.image = std::span<const uint8_t>(frame.image, pixels);
  line.dac = std::span<const uint8_t>(frame.dac, sizeof frame.dac);
  return line;
}

void AppendFrameLogLine(std::string* out, const FrameLogLine& line) {
  out->append("{\"frame\":");
  AppendNumber(out, line.frame);
  out->append(",\"t_us\":");
  AppendNumber(out, line.timeNs / 1000);
  out->append(",\"scene\":");
  AppendJsonString(out, line.scene);
  out->append(",\"scene_frame\":");
  AppendNumber(out, line.sceneFrame);
  out->append(",\"mode\":");
  AppendJsonString(out, line.mode);
  out->append(",\"start\":");
  AppendNumber(out, line.start);
  out->append(",\"line_compare\":");
  AppendNumber(out, line.lineCompare);
  out->append(",\"image\":\"");
  const uint64_t hash = Fnv1a64(line.image);
  // High byte first, so the hash reads as a plain 16-digit hex number with its leading zeros kept.
  for (int shift = 56; shift >= 0; shift -= 8) {
    AppendHexByte(out, static_cast<uint8_t>(hash >> shift));
  }
  out->append("\",\"dac\":\"");
  for (const uint8_t component : line.dac) {
    AppendHexByte(out, component);
  }
  out->append("\"}\n");
}

void AppendFrameLogEnd(std::string* out, const FrameLogEnd& end) {
  out->append("{\"end\":true,\"exit_code\":");
  AppendSignedNumber(out, end.exitCode);
  out->append(",\"cursor_row\":");
  AppendNumber(out, end.cursorRow);
  out->append(",\"cursor_col\":");
  AppendNumber(out, end.cursorColumn);
  out->append(",\"text_attr\":");
  AppendNumber(out, end.textAttr);
  out->append("}\n");
}

bool FrameLog::Open(const std::string& path, std::string* openError) {
  buffer.clear();
  error.clear();
  if (!file.Open(path, openError)) return false;
  // The slack past the flush size lets the line that crosses it fit without a reallocation, as
  // long as that line is no longer than 4096 bytes.
  buffer.reserve(FlushBytes + 4096);
  return true;
}

bool FrameLog::Add(const FrameLogLine& line) {
  if (!error.empty()) return false;
  if (file.Stream() == nullptr) {
    error = "frame log is not open";
    return false;
  }
  AppendFrameLogLine(&buffer, line);
  // Below 1 MiB nothing is written, so a full disk may show only at a later Add or at Finish.
  return buffer.size() < FlushBytes || Flush();
}

bool FrameLog::Finish(const FrameLogEnd& end, std::string* finishError) {
  if (error.empty() && file.Stream() == nullptr) error = "frame log is not open";
  if (error.empty()) {
    AppendFrameLogEnd(&buffer, end);
    // Commit runs only once the last text has gone to the stream; after a failed Flush it is
    // skipped, and error already says why.
    if (Flush()) file.Commit(&error);
  }
  *finishError = error;
  return error.empty();
}

bool FrameLog::Flush() {
  if (std::fwrite(buffer.data(), 1, buffer.size(), file.Stream()) != buffer.size()) {
    error = "cannot write " + file.Path() + ": " + std::strerror(errno);
    return false;
  }
  buffer.clear();
  return true;
}
