// Each raster line keeps the DAC state it was scanned with: a colour change in mid-frame
// shows from the line after it, in the frame itself and in the video made of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "mid_frame_colours.h"
#include "scratch_dir.h"
#include "text_file_support.h"

namespace {

// Colours are 0xRRGGBB, as the entries of LineColours give them.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Each frame's colour per raster row, at one pixel inside the picture.
struct ColoursHost : public MachineHost {
  void OnFrame(const Frame& frame) override {
    std::vector<uint32_t> rows;
    const int x = frame.activeX + 10;
    // The rows run over the whole raster, not just the picture, so row numbers here are raster
    // lines. Each pixel's index is looked up in its own row's colours, which is how one index can
    // come out red above and blue below.
    for (int y = 0; y < frame.rasterHeight; ++y)
      rows.push_back(frame.LineColours(y)[frame.raster[static_cast<size_t>(y) * frame.rasterStride + x]]);
    colours.push_back(rows);
    // Pushed once per frame beside colours, so the same index reads both lists.
    unchanged.push_back(frame.unchanged);
    activeY = frame.activeY;
  }
  bool WantsColours() const override { return true; }
  std::vector<std::vector<uint32_t>> colours;
  std::vector<bool> unchanged;
  int activeY = 0;
};

void RedToBlueOnce() {
  SetMode320x200();
  WaitRetrace();
  WaitRetrace();
  RedAboveBlueFrame();
  // The waits after the change give the tests the whole frames they look at behind the split one.
  for (int i = 0; i < 4; ++i) WaitRetrace();
}

ColoursHost RunColours(bool shortcuts) {
  ColoursHost host;
  MachineConfig config;
  config.host = &host;
  config.shortcuts = shortcuts;
  VideoStartup();
  RandomSeed = 0;
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_EQ(RunProgram(config, RedToBlueOnce), 0);
  return host;
}

// The first frame that shows both colours.
size_t SplitFrame(const ColoursHost& host) {
  for (size_t f = 0; f < host.colours.size(); ++f) {
    const std::vector<uint32_t>& rows = host.colours[f];
    // The first and last raster rows are enough to tell the split frame from a plain one. When no
    // frame qualifies the result is the frame count, which the callers' ASSERT_LT turns into a
    // failure.
    if (rows.front() == kRed && rows.back() == kBlue) return f;
  }
  return host.colours.size();
}

TEST(LineColours, AMidFrameChangeShowsFromItsLineOnAndInTheWholeNextFrame) {
  const ColoursHost host = RunColours(true);
  const size_t f = SplitFrame(host);
  ASSERT_LT(f + 2, host.colours.size()) << "no frame showed the change in mid-frame";
  const std::vector<uint32_t>& split = host.colours[f];
  // SplitFrame has made sure the last row is blue, so the search finds a row, and its index is the
  // first blue raster line.
  const int blueFrom = static_cast<int>(std::find(split.begin(), split.end(), kBlue) - split.begin());
  // kBlueFromLine counts from the top of the picture, so activeY is added to get a raster row.
  EXPECT_NEAR(blueFrom, host.activeY + kBlueFromLine, 2) << "the line being scanned at the change";
  // One switch only: each row above blueFrom must be red and each from it on blue, so a stray line
  // of the other colour fails.
  for (int y = 0; y < static_cast<int>(split.size()); ++y)
    EXPECT_EQ(split[static_cast<size_t>(y)], y < blueFrom ? kRed : kBlue) << y;
  EXPECT_EQ(host.colours[f - 1], std::vector<uint32_t>(split.size(), 0u))
      << "the frame before the retrace that made it red";
  EXPECT_EQ(host.colours[f + 1], std::vector<uint32_t>(split.size(), kBlue));
  EXPECT_FALSE(host.unchanged[f]);
  EXPECT_FALSE(host.unchanged[f + 1]) << "the same indices, in other colours than the frame before";
  // Frames f + 1 and f + 2 are alike in indices and colours, so here the flag must be set; this
  // shows it isn't simply false throughout.
  EXPECT_TRUE(host.unchanged[f + 2]);
}

// The same program with and without the machine's shortcuts must give equal colours for each row
// of each frame, and the same number of frames.
TEST(LineColours, KeptFramesHaveTheColoursOfFramesDrawnInFull) {
  const ColoursHost kept = RunColours(true);
  const ColoursHost drawn = RunColours(false);
  EXPECT_EQ(kept.colours, drawn.colours);
}

// One video frame's pixels as 8-bit RGB.
std::string VideoFrameRgb(const ScratchDir& dir, const std::string& video, size_t frame) {
  const std::string out = dir.Path("frame.rgb");
  // The comma is escaped for ffmpeg's filter parser, which would otherwise end the filter there.
  // ffmpeg counts n from 0, as the index into colours does. The output is bare RGB, three bytes a
  // pixel with no header.
  const std::string command = "ffmpeg -v error -y -i '" + video + "' -vf 'select=eq(n\\," + std::to_string(frame) +
                              ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + out + "'";
  // A failed command gives an empty string, which the caller's size check catches before any pixel
  // is read. Each call overwrites frame.rgb, so the bytes are read at once.
  return std::system(WithDeadline(command).c_str()) == 0 ? ReadFile(out) : std::string();
}

TEST(LineColours, TheVideoShowsEachLineInItsColours) {
  // This run only finds the split frame's number; the same program is then run again under the
  // host that writes the video, and the number is used to pick the frame there.
  const ColoursHost reference = RunColours(true);
  const size_t f = SplitFrame(reference);
  ASSERT_LT(f + 1, reference.colours.size());
  ScratchDir dir;
  HostOptions options;
  options.videoPath = dir.Path("split.mp4");
  HeadlessHost host(options);
  std::string error;
  ASSERT_TRUE(host.Open(&error)) << error;
  RunUnderHost(host, RedToBlueOnce, 0);
  // Down the middle of the 960x720 picture: the split frame red above about 40% of its
  // height and blue below it, the next frame blue throughout.
  const auto at = [](const std::string& rgb, int y) {
    // Row 250 gives (250 * 960 + 480) * 3 = 721440, the offset of its middle pixel's red byte.
    const size_t p = (static_cast<size_t>(y) * 960 + 480) * 3;
    return std::vector<int>{static_cast<uint8_t>(rgb[p]), static_cast<uint8_t>(rgb[p + 1]),
                            static_cast<uint8_t>(rgb[p + 2])};
  };
  const std::string split = VideoFrameRgb(dir, options.videoPath, f);
  const std::string next = VideoFrameRgb(dir, options.videoPath, f + 1);
  ASSERT_EQ(split.size(), 960u * 720 * 3);
  ASSERT_EQ(next.size(), split.size());
  // The change lies near row 288 of 720, so the samples at 250 and 350 stay clear of the scaled
  // edge. The wide limits of 50 and 200 leave room for lossy video coding.
  for (const int y : {20, 150, 250}) {
    EXPECT_GT(at(split, y)[0], 200) << y;
    EXPECT_LT(at(split, y)[2], 50) << y;
  }
  for (const int y : {350, 500, 700}) {
    EXPECT_LT(at(split, y)[0], 50) << y;
    EXPECT_GT(at(split, y)[2], 200) << y;
  }
  for (const int y : {20, 350, 700}) EXPECT_GT(at(next, y)[2], 200) << y;
}

}  // namespace
