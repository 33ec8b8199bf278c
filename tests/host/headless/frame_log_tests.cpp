/*
 * Pins the text format of the frame log and the way its file comes into being. The two Append
 * functions are compared with literal JSON, down to truncation, escaping and optional keys. The
 * file test then builds its expected contents with those same functions, so only the literal tests
 * would notice a change of format. FrameLog is driven as Open, Add per frame, Finish; its target
 * name stays unused until Finish succeeds, and a log that is dropped or cannot be placed must
 * leave nothing of its own behind.
 */
#include "host/headless/frame_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "scratch_dir.h"

namespace {

// The span borrows the text's storage, so it must not outlive it; the callers here pass string
// literals.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string HexOf(const uint8_t* bytes, size_t size) {
  std::string hex;
  // Two hex digits and the terminating NUL that snprintf writes.
  char pair[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    hex += pair;
  }
  return hex;
}

TEST(FrameLogTest, Fnv1a64MatchesThePublishedValues) {
  EXPECT_EQ(Fnv1a64(Bytes("")), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a64(Bytes("a")), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64(Bytes("foobar")), 0x85944171f73967e8ull);
}

// Fnv1a64 on one input at a time is the reference; hashing a group must give the same values in
// the same order, whatever the mix of lengths.
TEST(FrameLogTest, HashingSeveralAtOnceGivesEachItsOwnHash) {
  // Lengths that differ inside a group of four, groups cut short, empty inputs.
  const std::vector<std::vector<size_t>> groups = {
      {}, {3}, {0, 0, 0, 0}, {64000, 64000, 64000, 64000}, {5, 1, 9, 2, 7}, {153600, 64000, 0, 17, 64000, 4, 3}};
  for (const std::vector<size_t>& lengths : groups) {
    std::vector<std::vector<uint8_t>> data;
    std::vector<std::span<const uint8_t>> inputs;
    for (size_t i = 0; i < lengths.size(); ++i) {
      std::vector<uint8_t>& bytes = data.emplace_back(lengths[i]);
      // i * 31 makes inputs of equal length differ, so swapped results show up. k >> 8 breaks the
      // repeat after 256 bytes: in input 0, byte 0 is 0 but byte 256 is 1792 + 1, which is 1 as a
      // byte.
      for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(k * 7 + i * 31 + (k >> 8));
    }
    // The spans are taken in a second loop, once data has stopped growing.
    for (const std::vector<uint8_t>& bytes : data) inputs.emplace_back(bytes);
    std::vector<uint64_t> hashes(lengths.size(), 0);
    // For the group without inputs hashes.data() may be null, so nothing may be written through
    // it.
    Fnv1a64Each(inputs, hashes.data());
    for (size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(hashes[i], Fnv1a64(inputs[i])) << "input " << i << " of " << lengths.size();
  }
}

TEST(FrameLogTest, FrameLineIsExact) {
  const uint8_t image[6] = {0, 1, 2, 3, 4, 5};
  uint8_t dac[768];
  // The values wrap at 64: byte 63 is 63 and byte 64 is 0 again.
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(i & 63);
  FrameLogLine line;
  line.frame = 3;
  // The time is cut to whole microseconds, not rounded: 42819.999 becomes 42819.
  line.timeNs = 42'819'999;
  line.scene = "cube";
  line.sceneFrame = 7;
  line.mode = "320x200";
  line.start = 16000;
  line.lineCompare = 1023;
  line.image = image;
  line.dac = dac;
  std::string out;
  AppendFrameLogLine(&out, line);
  // FNV-1a 64 of bytes 00..05, worked out separately.
  EXPECT_EQ(out,
            "{\"frame\":3,\"t_us\":42819,\"scene\":\"cube\",\"scene_frame\":7,\"mode\":\"320x200\","
            "\"start\":16000,\"line_compare\":1023,\"image\":\"a54ac5bf0ea60dde\",\"dac\":\"" +
                HexOf(dac, 768) + "\"}\n");
  // Guards the expected text itself: 768 bytes at two digits each.
  EXPECT_EQ(HexOf(dac, 768).size(), 1536u);
}

TEST(FrameLogTest, NumbersAndTextAreWrittenInFull) {
  const uint8_t dac[768] = {};
  const struct {
    uint64_t frame;
    uint64_t timeNs;
    const char* scene;
    const char* expectedStart;
  } cases[] = {
      {0, 0, "shell", "{\"frame\":0,\"t_us\":0,\"scene\":\"shell\","},
      {1, 999, "dots", "{\"frame\":1,\"t_us\":0,\"scene\":\"dots\","},
      {2, 1000, "water", "{\"frame\":2,\"t_us\":1,\"scene\":\"water\","},
      {UINT64_MAX, UINT64_MAX, "", "{\"frame\":18446744073709551615,\"t_us\":18446744073709551,\"scene\":\"\","},
      {5, 14'268'999, "a\"b\\c\n", "{\"frame\":5,\"t_us\":14268,\"scene\":\"a\\\"b\\\\c\\u000a\","},
  };
  for (const auto& c : cases) {
    FrameLogLine line;
    line.frame = c.frame;
    line.timeNs = c.timeNs;
    line.scene = c.scene;
    line.mode = "720x400";
    line.dac = dac;
    std::string out;
    AppendFrameLogLine(&out, line);
    EXPECT_TRUE(out.starts_with(c.expectedStart)) << out.substr(0, 120);
    // An empty picture hashes to the offset basis; an all-zero DAC is 1536 zeros.
    EXPECT_NE(out.find(",\"image\":\"cbf29ce484222325\",\"dac\":\"" + std::string(1536, '0') + "\"}\n"),
              std::string::npos);
  }
}

TEST(FrameLogTest, EndLineIsExact) {
  const struct {
    // Filled by position: exit code, cursor row, cursor column, text attribute, from, until. An
    // empty from or until leaves its key out of the line, and the attribute is printed in decimal,
    // so 0x1F reads 31.
    FrameLogEnd end;
    const char* line;
  } cases[] = {
      {{0, 0, 0, 7, "", ""}, "{\"end\":true,\"exit_code\":0,\"cursor_row\":0,\"cursor_col\":0,\"text_attr\":7}\n"},
      {{1, 24, 79, 0x1F, "", ""}, "{\"end\":true,\"exit_code\":1,\"cursor_row\":24,\"cursor_col\":79,\"text_attr\":31}\n"},
      {{255, 3, 12, 255, "", ""}, "{\"end\":true,\"exit_code\":255,\"cursor_row\":3,\"cursor_col\":12,\"text_attr\":255}\n"},
      {{0, 5, 0, 7, "", "cube#10"},
       "{\"end\":true,\"exit_code\":0,\"cursor_row\":5,\"cursor_col\":0,\"text_attr\":7,\"until\":\"cube#10\"}\n"},
      {{0, 5, 0, 7, "water", "f1234"},
       "{\"end\":true,\"exit_code\":0,\"cursor_row\":5,\"cursor_col\":0,\"text_attr\":7,\"from\":\"water\",\"until\":\"f1234\"}\n"},
      {{0, 5, 0, 7, "cube", ""}, "{\"end\":true,\"exit_code\":0,\"cursor_row\":5,\"cursor_col\":0,\"text_attr\":7,\"from\":\"cube\"}\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendFrameLogEnd(&out, c.end);
    EXPECT_EQ(out, c.line);
  }
}

// Frames big enough that the log flushes its buffer many times over.
TEST(FrameLogTest, FileHoldsEveryLineThenTheEnd) {
  ScratchDir dir;
  std::vector<uint8_t> image(320 * 200);
  uint8_t dac[768] = {};
  std::string expected;
  FrameLog log;
  std::string error;
  ASSERT_TRUE(log.Open(dir.Path("trace.jsonl"), &error)) << error;
  for (uint64_t frame = 0; frame < 3000; ++frame) {
    // Both buffers are reused and change between frames, so the log must have taken what it needs
    // from them by the time Add returns; reading them later would give other hashes and DAC text
    // than expected holds.
    image[frame % image.size()] = static_cast<uint8_t>(frame);
    dac[frame % 768] = static_cast<uint8_t>(frame & 63);
    FrameLogLine line;
    line.frame = frame;
    line.timeNs = frame * 14'268'198;
    line.scene = frame < 1500 ? "opening" : "cube";
    line.sceneFrame = static_cast<uint32_t>(frame % 64);
    line.mode = "320x200";
    line.image = image;
    line.dac = dac;
    AppendFrameLogLine(&expected, line);
    ASSERT_TRUE(log.Add(line)) << log.Error();
  }
  EXPECT_EQ(dir.Names().count("trace.jsonl"), 0u);  // nothing at the target until finished
  const FrameLogEnd end{0, 24, 0, 7, "", ""};
  AppendFrameLogEnd(&expected, end);
  ASSERT_TRUE(log.Finish(end, &error)) << error;
  EXPECT_EQ(dir.Names(), std::set<std::string>{"trace.jsonl"});
  const std::string written = dir.Read("trace.jsonl");
  // Proves the log really was large: 3000 lines with 1536 DAC digits each are over 4.6 million
  // bytes, against a bound of 3,145,728.
  EXPECT_GT(written.size(), 3u << 20);
  EXPECT_EQ(written.size(), expected.size());
  // A plain comparison, so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(written == expected);
}

TEST(FrameLogTest, UnfinishedLogLeavesNoFile) {
  ScratchDir dir;
  const uint8_t dac[768] = {};
  {
    // The inner scope destroys the log without Finish, and the directory is looked at only after
    // that.
    FrameLog log;
    std::string error;
    ASSERT_TRUE(log.Open(dir.Path("trace.jsonl"), &error)) << error;
    FrameLogLine line;
    line.dac = dac;
    ASSERT_TRUE(log.Add(line));
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(FrameLogTest, UnwritablePathFails) {
  ScratchDir dir;
  FrameLog log;
  std::string error;
  EXPECT_FALSE(log.Open(dir.Path("missing/trace.jsonl"), &error));
  EXPECT_NE(error.find(dir.Path("missing/trace.jsonl")), std::string::npos) << error;
  // Finish must also fail on a log whose Open failed, and must not create the file after all.
  EXPECT_FALSE(log.Finish({}, &error));
  EXPECT_NE(error, "");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(FrameLogTest, FailureToPlaceTheFileIsReported) {
  ScratchDir dir;
  FrameLog log;
  std::string error;
  ASSERT_TRUE(log.Open(dir.Path("trace.jsonl"), &error)) << error;
  // Something else takes the name meanwhile: a directory that cannot be replaced.
  std::filesystem::create_directories(dir.Path("trace.jsonl/keep"));
  EXPECT_FALSE(log.Finish({}, &error));
  EXPECT_NE(error.find(dir.Path("trace.jsonl")), std::string::npos) << error;
  // The directory is the only name left, so the log's temporary file has been removed although
  // placing it failed.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"trace.jsonl"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("trace.jsonl")));
}

}  // namespace
