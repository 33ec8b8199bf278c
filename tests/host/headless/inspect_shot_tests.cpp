// The inspector over the whole show: its figures at fixed moments are the frame log's, a run
// that takes its views writes the same frame log, byte for byte, as one that does not, and
// the machine's shortcuts change none of its views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/inspector_snapshot.h"
#include "host/common/inspector_view.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "platform/inspection.h"
#include "scratch_dir.h"
#include "shell/show.h"
#include "text_file_support.h"
#include "video/video_modes.h"

namespace {

// The headless host with its frame log, taking the inspector's figures every few frames.
class FiguresHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // InspectActivity is a free function, so its setting outlives this host; switching it off here
  // keeps later tests in the same process from running with it on.
  ~FiguresHost() override { InspectActivity(false); }
  void OnPowerOn() override {
    HeadlessHost::OnPowerOn();
    InspectActivity(true);
  }
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    // Frame 0 passes too, then 613, 1226 and so on, which spreads the samples over the run without
    // keeping a snapshot of each frame.
    if (frame.number % 613 != 0) return;
    InspectorSnapshot s = TakeInspectorSnapshot(frame);
    // The comparison below doesn't read these three, so they are emptied before the snapshot is
    // kept for the rest of the run.
    s.planes.clear();
    s.written.clear();
    s.scanned.clear();
    taken.push_back(std::move(s));
  }
  std::vector<InspectorSnapshot> taken;
};

std::string Hex(const std::array<uint8_t, 768>& dac) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // High nibble first, two digits a byte: 63 becomes "3f", and the 768 bytes give 1536 characters
  // to set against the log's field.
  for (const uint8_t c : dac) text += {kDigits[c >> 4], kDigits[c & 15]};
  return text;
}

TEST(InspectShot, TheInspectorsStartLineCompareAndDacAreTheFrameLogs) {
  ScratchDir dir;
  HostOptions options;
  options.tracePath = dir.Path("show.jsonl");
  options.commandTail = "PLAY";
  FiguresHost host(options);
  std::string error;
  ASSERT_TRUE(host.Open(&error)) << error;
  MachineConfig config;
  config.host = &host;
  config.commandTail = " PLAY";
  VideoStartup();
  // The seed is a global that an earlier run in this process may have moved on, so it is set
  // before the program starts.
  RandomSeed = 0;
  const int exitCode = RunProgram(config, ShowMain);
  ASSERT_TRUE(host.Finish(exitCode, &error)) << error;
  const std::vector<std::string> lines = Lines(ReadFile(options.tracePath));
  // With frames counted from 0, the 21st snapshot is that of frame 12260, so a run that stops
  // early fails here instead of passing on a few samples.
  ASSERT_GT(host.taken.size(), 20u);
  for (const InspectorSnapshot& s : host.taken) {
    ASSERT_LT(s.frame, lines.size());
    // The log is indexed by frame number, which holds only while it has one line per frame from 0
    // on; the "frame" check below proves that for each sample.
    const std::string& line = lines[s.frame];
    EXPECT_EQ(LogField(line, "frame"), std::to_string(s.frame));
    EXPECT_EQ(LogField(line, "scene"), s.scene) << s.frame;
    EXPECT_EQ(LogField(line, "mode"), s.mode) << s.frame;
    EXPECT_EQ(LogField(line, "start"), std::to_string(s.scannedStart)) << s.frame;
    EXPECT_EQ(LogField(line, "line_compare"), std::to_string(s.lineCompare)) << s.frame;
    EXPECT_EQ(LogField(line, "dac"), Hex(s.dac)) << s.frame;
  }
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& bytes) {
  // Eight signature bytes, the chunk's length and its type come first, so width is at 16 and
  // height at 20, both big-endian. A missing or short file gives {0, 0}, which fails the size
  // check.
  if (bytes.size() < 24) return {0, 0};
  const auto word = [&](size_t at) {
    // Each char goes through uint8_t first: where char is signed, a byte of 0x80 or more would
    // otherwise spread its sign over the higher bytes.
    return static_cast<int>(static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
                            static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST(InspectShot, TakingViewsLeavesTheFrameLogAsItWas) {
  ScratchDir dir;
  const std::string run = "cd '" + dir.Path("") + "' && '" UNCHAINED_BINARY "' --headless ";
  ASSERT_EQ(std::system(WithDeadline(run + "--trace plain.jsonl PLAY 2>/dev/null").c_str()), 0);
  const std::vector<std::string> moments = {"f3", "cube+2s", "water+3s", "water#40", "endscroll+20s", "250s"};
  std::vector<std::string> names;
  std::string shots;
  for (const std::string& moment : moments) {
    // The name is built before the push, so the first moment gets 0.png and the sixth 5.png, and
    // names[i] belongs to moments[i].
    names.push_back(std::to_string(names.size()) + ".png");
    shots.append("--inspect-shot '").append(moment).append(":").append(names.back()).append("' ");
  }
  ASSERT_EQ(std::system(WithDeadline(run + shots + "--trace inspected.jsonl PLAY 2>/dev/null").c_str()), 0);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both logs whole.
  EXPECT_TRUE(ReadFile(dir.Path("plain.jsonl")) == ReadFile(dir.Path("inspected.jsonl")));
  // Without the machine's shortcuts every access and poll goes the whole way: the same views.
  std::string fullShots;
  for (size_t i = 0; i < moments.size(); ++i) fullShots.append("--inspect-shot '").append(moments[i]).append(":full").append(names[i]).append("' ");
  ASSERT_EQ(std::system(WithDeadline(run + "--no-shortcuts " + fullShots + "PLAY 2>/dev/null").c_str()), 0);
  for (size_t i = 0; i < moments.size(); ++i) {
    EXPECT_TRUE(ReadFile(dir.Path(names[i])) == ReadFile(dir.Path("full" + names[i]))) << moments[i];
  }
  const InspectorLayout layout = InspectorLayoutFor({});
  for (size_t i = 0; i < moments.size(); ++i) {
    EXPECT_EQ(PngSize(ReadFile(dir.Path(names[i]))), std::make_pair(layout.width, layout.height)) << moments[i];
  }
}

}  // namespace
