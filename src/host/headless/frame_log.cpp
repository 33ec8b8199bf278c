/*
 * Turns added frames into JSON lines on background threads, keeping their order. Add copies a line
 * into a recycled Entry and fills a batch; DispatchBatch deals full batches round the hasher
 * threads, and one formatter thread collects them in the same turn, formats them into buffer,
 * writes it out at 1 MiB and returns the entries to the spare pool. StopWriter drains and joins
 * all of this, after which buffer and file belong to the caller again; Finish, BeforeFork, Open
 * and the destructor rely on that. The first failure, from whichever thread, is kept under
 * errorMutex and turns later lines away.
 */
#include "host/headless/frame_log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>
#include <vector>

#include "host/common/hand_over.h"

namespace {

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

// Calls can be chained: hashing a first part and passing the result as from for a second part
// gives the hash of both parts joined. Empty bytes return from unchanged.
uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t from) {
  uint64_t hash = from;
  for (const uint8_t byte : bytes) {
    hash = (hash ^ byte) * FnvPrime;
  }
  return hash;
}

void Fnv1a64Each(std::span<const std::span<const uint8_t>> inputs, uint64_t* hashes) {
  size_t i = 0;
  for (; i + 4 <= inputs.size(); i += 4) {
    const std::span<const uint8_t>* in = &inputs[i];
    // The chains run together only as far as the shortest input. With sizes 10, 12, 10 and 11,
    // common is 10, and the tails of 0, 2, 0 and 1 bytes are finished one by one from h0 to h3.
    const size_t common = std::min({in[0].size(), in[1].size(), in[2].size(), in[3].size()});
    uint64_t h0 = FnvOffsetBasis, h1 = FnvOffsetBasis, h2 = FnvOffsetBasis, h3 = FnvOffsetBasis;
    for (size_t k = 0; k < common; ++k) {
      h0 = (h0 ^ in[0][k]) * FnvPrime;
      h1 = (h1 ^ in[1][k]) * FnvPrime;
      h2 = (h2 ^ in[2][k]) * FnvPrime;
      h3 = (h3 ^ in[3][k]) * FnvPrime;
    }
    hashes[i] = Fnv1a64(in[0].subspan(common), h0);
    hashes[i + 1] = Fnv1a64(in[1].subspan(common), h1);
    hashes[i + 2] = Fnv1a64(in[2].subspan(common), h2);
    hashes[i + 3] = Fnv1a64(in[3].subspan(common), h3);
  }
  // Inputs left over from the groups of four: of seven, the last three are hashed singly.
  for (; i < inputs.size(); ++i) hashes[i] = Fnv1a64(inputs[i]);
}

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

FrameLogEnd FrameLogEndOf(int exitCode, const ConsoleState& console) {
  FrameLogEnd end;
  end.exitCode = exitCode;
  end.cursorRow = console.cursorRow;
  end.cursorColumn = console.cursorColumn;
  end.textAttr = console.textAttr;
  return end;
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
  // A known hash wins over the image, which may be empty then: entries drop the pixels they don't
  // need hashed.
  const uint64_t hash = line.imageHash ? *line.imageHash : Fnv1a64(line.image);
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
  if (!end.from.empty()) {
    out->append(",\"from\":");
    AppendJsonString(out, end.from);
  }
  if (!end.until.empty()) {
    out->append(",\"until\":");
    AppendJsonString(out, end.until);
  }
  out->append("}\n");
}

// An added line, owned: the frame's buffers are the machine's again once Add returns.
struct FrameLog::Entry {
  // The views point into this entry's own strings and vectors, so the line must be used up before
  // the entry goes back to the spare pool.
  FrameLogLine View() const {
    FrameLogLine line;
    line.frame = frame;
    line.timeNs = timeNs;
    line.scene = scene;
    line.sceneFrame = sceneFrame;
    line.mode = mode;
    line.start = start;
    line.lineCompare = lineCompare;
    line.image = image;
    line.imageHash = imageHash;
    line.dac = dac;
    return line;
  }

  // Marks the stop signal that StopWriter sends; such an entry carries no line.
  bool end = false;
  uint64_t frame = 0;
  uint64_t timeNs = 0;
  std::string scene;
  uint32_t sceneFrame = 0;
  std::string mode;
  uint32_t start = 0;
  uint32_t lineCompare = 0;
  std::vector<uint8_t> image;  // empty when the hash is known or the image is the last one's
  // Set by Add when the caller knows it, else by a hasher; still empty at the formatter only for
  // an entry with lastImage.
  std::optional<uint64_t> imageHash;
  bool lastImage = false;
  std::vector<uint8_t> dac;
};

// Hashing a picture is the long part of a line, and one picture's hash does not wait for
// another's: lines go round the hashers in batches, in turn, and the formatter takes the
// batches back in the same turn, so lines reach the file in the order they were added.
// Batches keep the threads from waking each other at every frame.
struct FrameLog::Writer {
  static constexpr size_t kLinesPerBatch = 8;
  static constexpr size_t kBatchesPerHasher = 3;
  static constexpr size_t kLinesPerHasher = 4 * kLinesPerBatch;  // lines made for each hasher
  using Batch = std::vector<std::unique_ptr<Entry>>;
  struct Hasher {
    HandOver<Batch> toHash{kBatchesPerHasher};
    HandOver<Batch> hashed{kBatchesPerHasher + 1};  // room for the end as well
    std::thread thread;
  };
  explicit Writer(size_t count) : hashers(count), spare(count * kLinesPerHasher) {}
  // Sized once in the constructor and never resized, as each thread holds a reference to its
  // element.
  std::vector<Hasher> hashers;
  // Entries go round instead of being freed, which keeps the capacity of their vectors and bounds
  // the lines in flight to 32 for each hasher.
  HandOver<std::unique_ptr<Entry>> spare;
  Batch batch;            // the adder's, being filled
  size_t nextHasher = 0;  // the adder's turn
  std::thread formatter;
};

namespace {

size_t HasherCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  // One core is left for the thread that adds frames: 2 cores give 1 hasher, 4 give 3, and 8 give
  // the cap of 4. hardware_concurrency may return 0 for unknown, which gives 1.
  return std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}

}  // namespace

FrameLog::FrameLog() = default;

FrameLog::~FrameLog() { StopWriter(); }

bool FrameLog::Open(const std::string& path, std::string* openError) {
  // Threads of an earlier log still use buffer and file, so they must end before either is
  // touched.
  StopWriter();
  buffer.clear();
  {
    std::lock_guard<std::mutex> lock(errorMutex);
    error.clear();
  }
  // No image has this size, so the first line can't claim to repeat one before it.
  addedImageSize = SIZE_MAX;
  if (!file.Open(path, openError)) return false;
  buffer.reserve(FlushBytes + 4096);
  StartWriter();
  return true;
}

bool FrameLog::BeforeFork() {
  if (writer == nullptr || !Error().empty()) return false;
  // Only the forking thread exists in the new process, so the others are joined first. Lines
  // formatted but not yet written stay in buffer, which both processes then hold.
  StopWriter();
  return file.BeforeFork();
}

bool FrameLog::AfterFork(bool forked, std::string* forkError) {
  // On failure no writer is started, so a later Add reports that the log is not open.
  if (forked && !file.OwnCopy(forkError)) return false;
  addedImageSize = SIZE_MAX;  // the formatter that knew the last image's hash is gone
  StartWriter();
  return true;
}

void FrameLog::StartWriter() {
  writer = std::make_unique<Writer>(HasherCount());
  for (size_t i = 0; i < writer->hashers.size() * Writer::kLinesPerHasher; ++i) {
    writer->spare.Put(std::make_unique<Entry>());
  }
  for (Writer::Hasher& hasher : writer->hashers) {
    hasher.thread = std::thread([&hasher] {
      for (;;) {
        Writer::Batch batch = hasher.toHash.Take();
        // Read now, because the batch is moved away before the flag is tested.
        const bool end = batch.front()->end;
        // Both loops below pick entries by this same test and in the same order, which is what
        // pairs hashes[next] with its entry.
        const auto unhashed = [](const Entry& e) { return !e.end && !e.imageHash && !e.lastImage; };
        std::vector<std::span<const uint8_t>> images;
        for (const std::unique_ptr<Entry>& entry : batch) {
          if (unhashed(*entry)) images.push_back(entry->image);
        }
        // Large enough because Add dispatches a batch as soon as it holds kLinesPerBatch entries.
        std::array<uint64_t, Writer::kLinesPerBatch> hashes;
        Fnv1a64Each(images, hashes.data());
        size_t next = 0;
        for (const std::unique_ptr<Entry>& entry : batch) {
          if (unhashed(*entry)) entry->imageHash = hashes[next++];
        }
        hasher.hashed.Put(std::move(batch));
        if (end) return;
      }
    });
  }
  writer->formatter = std::thread([this] {
    uint64_t lastHash = 0;
    // Starts at hasher 0 and steps as DispatchBatch does: with 3 hashers, batches 0, 1, 2, 3 are
    // taken from hashers 0, 1, 2, 0. Any other order would mix up the lines and the hash carried
    // over in lastHash.
    for (size_t turn = 0;; turn = (turn + 1) % writer->hashers.size()) {
      Writer::Batch batch = writer->hashers[turn].hashed.Take();
      for (std::unique_ptr<Entry>& entry : batch) {
        if (entry->end) return;
        // After a failure lines are dropped, but their entries still go back to the pool, or Add
        // could be left without one.
        if (Error().empty()) {
          FrameLogLine line = entry->View();
          if (!line.imageHash) line.imageHash = lastHash;  // the image is the last line's
          lastHash = *line.imageHash;
          AppendFrameLogLine(&buffer, line);
          if (buffer.size() >= FlushBytes) Flush();
        }
        writer->spare.Put(std::move(entry));
      }
    }
  });
}

// A write failure happens on the formatter thread, so it shows here only some lines after the one
// that met it.
bool FrameLog::Add(const FrameLogLine& line, bool sameImage) {
  if (writer == nullptr) Fail("frame log is not open");
  if (!Error().empty()) return false;
  std::unique_ptr<Entry> entry = writer->spare.Take();
  entry->frame = line.frame;
  entry->timeNs = line.timeNs;
  entry->scene.assign(line.scene);
  entry->sceneFrame = line.sceneFrame;
  entry->mode.assign(line.mode);
  entry->start = line.start;
  entry->lineCompare = line.lineCompare;
  // Assigned even when empty, to clear the hash left from the entry's last use.
  entry->imageHash = line.imageHash;
  // sameImage alone is not enough: the size must match too, which also rules out the first line
  // after Open or AfterFork, when the formatter has no hash to carry over.
  entry->lastImage = sameImage && line.image.size() == addedImageSize;
  addedImageSize = line.image.size();
  if (line.imageHash || entry->lastImage) {
    entry->image.clear();
  } else {
    entry->image.assign(line.image.begin(), line.image.end());
  }
  entry->dac.assign(line.dac.begin(), line.dac.end());
  writer->batch.push_back(std::move(entry));
  if (writer->batch.size() == Writer::kLinesPerBatch) DispatchBatch();
  return true;
}

void FrameLog::DispatchBatch() {
  writer->hashers[writer->nextHasher].toHash.Put(std::move(writer->batch));
  // A moved-from vector has no promised content, so the next batch starts from a new one.
  writer->batch = Writer::Batch();
  writer->nextHasher = (writer->nextHasher + 1) % writer->hashers.size();
}

void FrameLog::StopWriter() {
  if (writer == nullptr) return;
  // The part-filled batch must go ahead of the end entries. The end in the hasher after it is then
  // the first one the formatter meets, with every line already taken.
  if (!writer->batch.empty()) DispatchBatch();
  // The end goes to every hasher; the formatter meets it at the next turn.
  for (Writer::Hasher& hasher : writer->hashers) {
    Writer::Batch end;
    end.push_back(std::make_unique<Entry>());
    end.back()->end = true;
    hasher.toHash.Put(std::move(end));
  }
  for (Writer::Hasher& hasher : writer->hashers) hasher.thread.join();
  writer->formatter.join();
  writer.reset();
}

bool FrameLog::Finish(const FrameLogEnd& end, std::string* finishError) {
  if (writer == nullptr) Fail("frame log is not open");
  // Must come before the error check and the end line: draining can still fail, and until the join
  // the formatter may be appending to buffer.
  StopWriter();
  if (Error().empty()) {
    AppendFrameLogEnd(&buffer, end);
    std::string commitError;
    // Flush records its own failure through Fail; Commit's message is taken in a local first,
    // since error is written only under the lock.
    if (Flush() && !file.Commit(&commitError)) Fail(commitError);
  }
  *finishError = Error();
  return finishError->empty();
}

std::string FrameLog::Error() const {
  std::lock_guard<std::mutex> lock(errorMutex);
  return error;
}

void FrameLog::Fail(const std::string& why) {
  std::lock_guard<std::mutex> lock(errorMutex);
  // Only the first cause is kept; failures that follow from it would hide it.
  if (error.empty()) error = why;
}

// Called by the formatter while it runs and by Finish after it is joined, so buffer needs no lock.
bool FrameLog::Flush() {
  if (std::fwrite(buffer.data(), 1, buffer.size(), file.Stream()) != buffer.size()) {
    Fail("cannot write " + file.Path() + ": " + std::strerror(errno));
    return false;
  }
  buffer.clear();
  return true;
}
