// The frame log: one JSON object per displayed frame, one per line, then an end line:
//   {"frame":0,"t_us":14268,"scene":"shell","scene_frame":0,"mode":"720x400","start":0,
//    "line_compare":1023,"image":"<16 hex>","dac":"<1536 hex>"}
//   {"end":true,"exit_code":0,"cursor_row":0,"cursor_col":0,"text_attr":7}
// A run whose outputs begin at a scene adds "from":"cube" to its end line; one that ended
// at its --until moment adds "until":"cube#10" (as given), its console as it stood then.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/common/output_file.h"
#include "platform/frame.h"
#include "platform/machine.h"

// 64-bit FNV-1a, from the offset basis or from where an earlier call left the hash.
inline constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t from = FnvOffsetBasis);
// Each of inputs hashed as Fnv1a64 would, into hashes[i]; four chains run side by side,
// which keeps the multiplier busy where one chain waits on each product.
void Fnv1a64Each(std::span<const std::span<const uint8_t>> inputs, uint64_t* hashes);

struct FrameLogLine {
  uint64_t frame = 0;
  uint64_t timeNs = 0;  // logged in whole microseconds, rounded down
  std::string_view scene;
  uint32_t sceneFrame = 0;
  std::string_view mode;
  uint32_t start = 0;
  uint32_t lineCompare = 0;
  std::span<const uint8_t> image;     // colour indices, row-major, logged as their FNV-1a
  std::optional<uint64_t> imageHash;  // that FNV-1a when the caller knows it already
  std::span<const uint8_t> dac;       // the 768 6-bit components R0 G0 B0 R1 ...
};

struct FrameLogEnd {
  int exitCode = 0;
  uint32_t cursorRow = 0;
  uint32_t cursorColumn = 0;
  uint32_t textAttr = 0;
  std::string from;   // empty: the log begins with the run's first frame
  std::string until;  // empty: the program ended of itself
};

// The log line of a frame shown while scene was at its frame-loop iteration sceneFrame.
FrameLogLine FrameLogLineOf(const Frame& frame, std::string_view scene, uint32_t sceneFrame);
// The end line of a program that ended with exitCode, leaving the console as it is.
FrameLogEnd FrameLogEndOf(int exitCode, const ConsoleState& console);

// Each appends one line, newline included.
void AppendFrameLogLine(std::string* out, const FrameLogLine& line);
void AppendFrameLogEnd(std::string* out, const FrameLogEnd& end);

// The log file appears at its path only when Finish succeeds. Lines are hashed, formatted
// and written on a thread of the log's own, in the order they were added.
class FrameLog {
 public:
  FrameLog();
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  bool Open(const std::string& path, std::string* error);
  // False once writing has failed; Error() then says why. sameImage: the image is the
  // previous line's again, and its hash is reused.
  bool Add(const FrameLogLine& line, bool sameImage = false);
  bool Finish(const FrameLogEnd& end, std::string* error);
  std::string Error() const;
  // Around a fork of the process: the log's threads stop before it and start again in each
  // process after it; the forked process goes on in a file of its own (AtomicFile::OwnCopy).
  bool BeforeFork();
  bool AfterFork(bool forked, std::string* error);

 private:
  struct Entry;
  struct Writer;
  void Fail(const std::string& why);
  bool Flush();
  void DispatchBatch();
  void StartWriter();
  void StopWriter();

  AtomicFile file;
  std::string buffer;  // the writer's, until it has stopped
  size_t addedImageSize = SIZE_MAX;
  mutable std::mutex errorMutex;
  std::string error;
  std::unique_ptr<Writer> writer;
};
