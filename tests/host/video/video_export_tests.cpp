// The video files as players and FFmpeg read them: frame counts, timestamps, declared rates
// and aspect, a plain re-encode, the resampled rate, and the lossless master's exact colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/frame_log.h"
#include "host/headless/headless_host.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "mid_frame_colours.h"
#include "platform/dac.h"
#include "platform/machine.h"
#include "scratch_dir.h"
#include "shell/show.h"
#include "text_file_support.h"
#include "video/video_modes.h"

namespace {

// A short show that passes through every mode: Esc a few seconds into each scene.
constexpr const char* kShortShow =
    "esc@opening+3s,esc@dots+2s,esc@wobble+2s,esc@cube+2s,esc@balls+3s,esc@credits+2s,esc@water+2s,esc@endscroll+4s";
constexpr int kCanvasWidth = 720;
constexpr int kCanvasHeight = 480;

struct LogFrame {
  int64_t timeUs = 0;
  std::string mode;
  std::string image;  // the FNV-1a of the colour indices, in hex
  std::vector<uint8_t> dac;
};

std::vector<LogFrame> ReadLog(const std::string& text) {
  std::vector<LogFrame> frames;
  for (const std::string& line : Lines(text)) {
    if (LogField(line, "frame").empty()) continue;
    LogFrame f;
    f.timeUs = std::stoll(LogField(line, "t_us"));
    f.mode = LogField(line, "mode");
    f.image = LogField(line, "image");
    const std::string dac = LogField(line, "dac");
    for (size_t i = 0; i + 1 < dac.size(); i += 2) f.dac.push_back(static_cast<uint8_t>(std::stoi(dac.substr(i, 2), nullptr, 16)));
    frames.push_back(f);
  }
  return frames;
}

// The show run headless with the options, under that host; the frame log comes back.
template <typename Host>
std::vector<LogFrame> RunShow(Host& host, const ScratchDir& dir) {
  std::string error;
  EXPECT_TRUE(host.Open(&error)) << error;
  MachineConfig config;
  config.host = &host;
  config.commandTail = " PLAY";
  RandomSeed = 0;  // as in a fresh process
  const int exitCode = RunProgram(config, ShowMain);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  return ReadLog(dir.Read("show.jsonl"));
}

HostOptions ShortShowOptions(const ScratchDir& dir, const std::string& video) {
  HostOptions options = OptionsWithKeys(kShortShow);
  options.tracePath = dir.Path("show.jsonl");
  options.videoPath = dir.Path(video);
  return options;
}

std::string Probe(const std::string& path, const std::string& entries) {
  return CommandOutput("ffprobe -v error -select_streams v -show_entries " + entries +
                       " -of default=noprint_wrappers=1 '" + path + "'");
}

// The packets' presentation times in the stream's ticks, in order.
std::vector<int64_t> PacketTimes(const std::string& path) {
  std::istringstream in(CommandOutput("ffprobe -v error -select_streams v -show_entries packet=pts -of csv=p=0 '" + path + "'"));
  std::vector<int64_t> times;
  for (std::string line; std::getline(in, line);) times.push_back(std::stoll(line));
  std::sort(times.begin(), times.end());
  return times;
}

struct Reencode {
  std::string warnings;  // what ffmpeg prints at its warning level
  int frames = -1;
};

// A plain re-encode with FFmpeg's default settings.
Reencode PlainReencode(const ScratchDir& dir, const std::string& path) {
  const std::string progress = dir.Path("progress");
  Reencode r;
  r.warnings = CommandOutput("ffmpeg -nostdin -v warning -i '" + path + "' -progress '" + progress + "' -f null - 2>&1");
  const std::string text = dir.Read("progress");
  const size_t at = text.rfind("frame=");
  if (at != std::string::npos) r.frames = std::stoi(text.substr(at + 6));
  return r;
}

// The frames of those numbers decoded as 8-bit RGB, each width x height.
std::map<uint64_t, std::string> DecodedFrames(const ScratchDir& dir, const std::string& path,
                                              const std::set<uint64_t>& frames, int width, int height) {
  std::string select;
  for (const uint64_t n : frames) select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(n) + ")";
  const std::string out = dir.Path("frames.rgb");
  const std::string command = "ffmpeg -nostdin -v error -y -i '" + path + "' -vf 'select=" + select +
                              "' -vsync passthrough -f rawvideo -pix_fmt rgb24 '" + out + "'";
  EXPECT_EQ(std::system(WithDeadline(command).c_str()), 0) << command;
  const std::string all = dir.Read("frames.rgb");
  const size_t size = static_cast<size_t>(width) * height * 3;
  EXPECT_EQ(all.size(), size * frames.size()) << command;
  std::map<uint64_t, std::string> pictures;
  size_t at = 0;
  for (const uint64_t n : frames) {
    if (at + size <= all.size()) pictures[n] = all.substr(at, size);
    at += size;
  }
  return pictures;
}

// A rate as ffprobe gives it (N/D), in frames a second.
double RateOf(const std::string& probe, const std::string& key) {
  const size_t at = probe.find(key + "=");
  if (at == std::string::npos) return 0;
  const size_t slash = probe.find('/', at);
  return std::stod(probe.substr(at + key.size() + 1)) / std::stod(probe.substr(slash + 1));
}

uint32_t PixelAt(const std::string& rgb, int x, int y) {
  const size_t p = (static_cast<size_t>(y) * kCanvasWidth + x) * 3;
  return static_cast<uint32_t>(static_cast<uint8_t>(rgb[p])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(rgb[p + 1])) << 8 |
         static_cast<uint8_t>(rgb[p + 2]);
}

uint32_t DacColour(const std::vector<uint8_t>& dac, int index) {
  return static_cast<uint32_t>(DacComponentTo8Bit(dac[3 * index])) << 16 |
         static_cast<uint32_t>(DacComponentTo8Bit(dac[3 * index + 1])) << 8 | DacComponentTo8Bit(dac[3 * index + 2]);
}

// A frame of the show kept for checking against the master: its picture, the colours of
// the scan line each row of it was taken from, and the border's colour on each raster line.
struct KeptFrame {
  uint64_t number = 0;
  std::string why;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> image;
  std::vector<std::vector<uint32_t>> rowColours;
  int activeY = 0;
  std::vector<uint32_t> borders;
  bool onePalette = true;
};

// Keeps, from a run of the show, the first frame in each mode and the first with a picture,
// the first frames of fades in two scenes (the same picture in other colours than the frame
// before, neither dark nor bright), the first whose picture changes colours between its
// rows and the first with a border that is not black.
class KeepingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    const std::vector<uint8_t> dac(frame.dac, frame.dac + 768);
    const bool drawn = std::any_of(frame.image, frame.image + frame.imageWidth * frame.imageHeight,
                                   [&](uint8_t i) { return i != frame.image[0]; });
    const uint8_t brightest = *std::max_element(dac.begin(), dac.end());
    const std::string scene(MachineScene());
    const bool fading = frame.imageUnchanged && dac != lastDac && brightest > 12 && brightest < 50 && frame.mode == "320x200";
    lastDac = dac;
    const int linesPerRow = frame.activeHeight / frame.imageHeight;
    const uint16_t* palettes = frame.linePalettes;
    const bool split = std::any_of(palettes + frame.activeY, palettes + frame.activeY + frame.activeHeight,
                                   [&](uint16_t p) { return p != palettes[frame.activeY]; }) && linesPerRow > 0;
    if (modes.insert(frame.mode).second) Keep(frame, "the first frame in " + frame.mode);
    if (drawn && pictureModes.insert(frame.mode).second) Keep(frame, "the first picture in " + frame.mode);
    if (fading && fadeScenes.size() < 2 && fadeScenes.insert(scene).second) Keep(frame, "a fade in " + scene);
    if (split && drawn && !keptSplit) {
      keptSplit = true;
      Keep(frame, "colours changed in mid-frame");
    }
    if (frame.LineColours(0)[frame.raster[0]] != 0 && !keptBorder) {
      keptBorder = true;
      Keep(frame, "a border in colour");
    }
  }
  std::vector<KeptFrame> kept;

 private:
  void Keep(const Frame& frame, const std::string& why) {
    KeptFrame& k = kept.emplace_back();
    k.number = frame.number;
    k.why = why + " (frame " + std::to_string(frame.number) + ")";
    k.width = frame.imageWidth;
    k.height = frame.imageHeight;
    k.image.assign(frame.image, frame.image + frame.imageWidth * frame.imageHeight);
    const int linesPerRow = frame.activeHeight / frame.imageHeight;
    for (int y = 0; y < frame.imageHeight; ++y) {
      const uint32_t* colours = frame.LineColours(frame.activeY + y * linesPerRow);
      k.rowColours.emplace_back(colours, colours + 256);
      k.onePalette = k.onePalette && k.rowColours.back() == k.rowColours.front();
    }
    k.activeY = frame.activeY;
    for (int line = 0; line < frame.rasterHeight; ++line)
      k.borders.push_back(frame.LineColours(line)[frame.raster[static_cast<size_t>(line) * frame.rasterStride]]);
  }
  std::vector<uint8_t> lastDac;
  std::set<std::string> modes;
  std::set<std::string> pictureModes;
  std::set<std::string> fadeScenes;
  bool keptSplit = false;
  bool keptBorder = false;
};

// The picture's size on the master's canvas: whole multiples of each mode's raster, every
// scan line once.
const std::map<std::string, std::pair<int, int>> kMasterSizes = {
    {"320x200", {640, 400}}, {"320x240", {640, 480}}, {"320x480", {640, 480}}, {"720x400", {720, 400}}};

// The frame's picture read back from the master: each pixel's block at the whole scale is one
// colour, which maps back through its row's colours (for a frame of one DAC state, the frame
// log's DAC expanded to 8 bits) to an index, so that the picture's indices hash as the frame
// log's do; around it, each scan line's border colour, the nearest line's above and below.
void ExpectExactPicture(const KeptFrame& kept, const LogFrame& logged, const std::string& rgb) {
  const auto [width, height] = kMasterSizes.at(logged.mode);
  const int across = width / kept.width;
  const int down = height / kept.height;
  const int left = (kCanvasWidth - width) / 2;
  const int top = (kCanvasHeight - height) / 2;
  std::vector<uint32_t> logColours;
  for (int i = 0; i < 256; ++i) logColours.push_back(DacColour(logged.dac, i));
  if (kept.onePalette) {
    EXPECT_EQ(kept.rowColours.front(), logColours) << kept.why << ": the frame log's DAC";
  }
  std::vector<uint8_t> indices(kept.image.size());
  int wrongBlocks = 0;
  for (int y = 0; y < kept.height; ++y) {
    const std::vector<uint32_t>& colours = kept.rowColours[static_cast<size_t>(y)];
    for (int x = 0; x < kept.width; ++x) {
      const uint32_t colour = PixelAt(rgb, left + x * across, top + y * down);
      for (int dy = 0; dy < down && kept.onePalette; ++dy)
        for (int dx = 0; dx < across; ++dx) wrongBlocks += PixelAt(rgb, left + x * across + dx, top + y * down + dy) != colour;
      const uint8_t shown = kept.image[static_cast<size_t>(y) * kept.width + x];
      int index = colours[shown] == colour ? shown : -1;
      for (int i = 0; i < 256 && index < 0; ++i)
        if (colours[static_cast<size_t>(i)] == colour) index = i;
      indices[static_cast<size_t>(y) * kept.width + x] = static_cast<uint8_t>(index < 0 ? 0 : index);
    }
  }
  EXPECT_EQ(wrongBlocks, 0) << kept.why << ": pixels unlike the rest of their block";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(indices)));
  EXPECT_EQ(hash, logged.image) << kept.why;
  const auto border = [&](int line) { return kept.borders[static_cast<size_t>(std::clamp(line, 0, static_cast<int>(kept.borders.size()) - 1))]; };
  EXPECT_EQ(PixelAt(rgb, 0, 0), border(kept.activeY - top)) << kept.why << ": the border above";
  EXPECT_EQ(PixelAt(rgb, kCanvasWidth - 1, kCanvasHeight - 1), border(kept.activeY + height + top - 1)) << kept.why << ": below";
  for (int y = top; y < top + height && left > 0; ++y) {
    ASSERT_EQ(PixelAt(rgb, left - 1, y), border(kept.activeY + y - top)) << kept.why << ": the border beside row " << y;
    ASSERT_EQ(PixelAt(rgb, left + width, y), border(kept.activeY + y - top)) << kept.why << ": the border beside row " << y;
  }
}

TEST(VideoExport, TheLosslessMasterHoldsEveryFrameInTheShowsExactColours) {
  ScratchDir dir;
  HostOptions options = ShortShowOptions(dir, "master.mkv");
  options.lossless = true;
  KeepingHost host(options);
  const std::vector<LogFrame> log = RunShow(host, dir);
  ASSERT_GT(log.size(), 2000u);
  EXPECT_EQ(Probe(options.videoPath, "stream=codec_name,width,height,pix_fmt,display_aspect_ratio"),
            "codec_name=ffv1\nwidth=720\nheight=480\ndisplay_aspect_ratio=4:3\npix_fmt=bgr0\n");
  const std::vector<int64_t> times = PacketTimes(options.videoPath);  // Matroska counts milliseconds
  ASSERT_EQ(times.size(), log.size()) << "every frame";
  for (size_t f = 0; f < log.size(); ++f) EXPECT_NEAR(times[f], log[f].timeUs / 1000.0, 0.5) << "frame " << f;
  std::set<uint64_t> numbers;
  std::set<std::string> why;
  for (const KeptFrame& k : host.kept) {
    numbers.insert(k.number);
    why.insert(k.why.substr(0, k.why.find(" (")));
  }
  for (const char* wanted : {"the first frame in 320x200", "the first frame in 320x240", "the first frame in 320x480",
                             "the first picture in 320x480", "the first picture in 720x400", "a fade in opening",
                             "colours changed in mid-frame", "a border in colour"}) {
    EXPECT_EQ(why.count(wanted), 1u) << wanted;
  }
  std::map<uint64_t, std::string> pictures = DecodedFrames(dir, options.videoPath, numbers, kCanvasWidth, kCanvasHeight);
  ASSERT_EQ(pictures.size(), numbers.size());
  for (const KeptFrame& k : host.kept) ExpectExactPicture(k, log[k.number], pictures[k.number]);
}

// Each raster line of the master is in the colours it was scanned with.
TEST(VideoExport, TheLosslessMasterShowsAMidFrameColourChangeOnItsLine) {
  ScratchDir dir;
  HostOptions options;
  options.videoPath = dir.Path("split.mkv");
  options.lossless = true;
  HeadlessHost host(options);
  std::string error;
  ASSERT_TRUE(host.Open(&error)) << error;
  RunUnderHost(host, [] {
    SetMode320x200();
    WaitRetrace();
    WaitRetrace();
    RedAboveBlueFrame();
    for (int i = 0; i < 4; ++i) WaitRetrace();
  }, 0);
  std::set<uint64_t> all;
  for (uint64_t f = 0; f < host.Frames(); ++f) all.insert(f);
  const std::map<uint64_t, std::string> frames = DecodedFrames(dir, options.videoPath, all, kCanvasWidth, kCanvasHeight);
  ASSERT_EQ(frames.size(), all.size());
  constexpr uint32_t kRed = 0xFF0000;
  constexpr uint32_t kBlue = 0x0000FF;
  // The frame scanned while colour 0 turned blue, and the one after it.
  uint64_t split = 0;
  while (split + 1 < all.size() && PixelAt(frames.at(split), 360, 0) != kRed) ++split;
  ASSERT_LT(split + 1, all.size()) << "no frame begins red";
  const std::string pictures[] = {frames.at(split), frames.at(split + 1)};
  const int pictureTop = (kCanvasHeight - 400) / 2;
  int firstBlue = kCanvasHeight;
  for (int y = kCanvasHeight - 1; y >= 0; --y) {
    const uint32_t colour = PixelAt(pictures[0], 360, y);
    ASSERT_TRUE(colour == kRed || colour == kBlue) << "row " << y << ": " << std::hex << colour;
    if (colour == kBlue) firstBlue = y;
    if (colour == kRed) break;
  }
  EXPECT_NEAR(firstBlue, pictureTop + kBlueFromLine, 2) << "blue from the scan line being drawn at the change";
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (const int x : {0, 39, 40, 360, 679, 680, 719}) {
      EXPECT_EQ(PixelAt(pictures[0], x, y), y < firstBlue ? kRed : kBlue) << x << "," << y << ", border and picture alike";
      EXPECT_EQ(PixelAt(pictures[1], x, y), kBlue) << x << "," << y << ", the next frame";
    }
  }
}

// The default export: every frame at its own time, the stream declaring the 400-line modes'
// rate (25.175 MHz over 800 dots by 449 lines), which a plain re-encode keeps frame for frame.
TEST(VideoExport, TheDefaultVideoDeclaresTheShowsRateAndReencodesPlainly) {
  ScratchDir dir;
  for (const char* name : {"show.mp4", "show.mkv"}) {
    const HostOptions options = ShortShowOptions(dir, name);
    HeadlessHost host(options);
    const std::vector<LogFrame> log = RunShow(host, dir);
    ASSERT_GT(log.size(), 2000u);
    const bool mp4 = std::string(name) == "show.mp4";
    const std::string probe = Probe(options.videoPath, "stream=codec_name,width,height,display_aspect_ratio,r_frame_rate");
    EXPECT_EQ(probe.substr(0, probe.find("r_frame_rate")), "codec_name=h264\nwidth=960\nheight=720\ndisplay_aspect_ratio=4:3\n");
    // Matroska keeps the rate as a frame's length in nanoseconds, which ffprobe reads back
    // as the nearest fraction of small terms.
    if (mp4) {
      EXPECT_NE(probe.find("r_frame_rate=125875/1796\n"), std::string::npos) << probe;
    }
    EXPECT_NEAR(RateOf(probe, "r_frame_rate"), 125875.0 / 1796, 1e-4) << name;
    const std::vector<int64_t> times = PacketTimes(options.videoPath);
    ASSERT_EQ(times.size(), log.size()) << name;
    const double tick = mp4 ? 1.0 : 1000.0;  // MP4 here in microseconds, Matroska milliseconds
    for (size_t f = 0; f < log.size(); ++f) EXPECT_NEAR(times[f] * tick, log[f].timeUs, tick / 2) << name << " frame " << f;
    const Reencode again = PlainReencode(dir, options.videoPath);
    EXPECT_EQ(again.warnings, "") << name;
    EXPECT_EQ(again.frames, static_cast<int>(log.size())) << name;
  }
}

// Resampled: output frame k, at k/60 s, shows the frame on screen then, the last one that
// began at or before it; H.264 at a constant 60 a second, and the master exactly so.
TEST(VideoExport, FpsResamplesToAConstantRateShowingTheFrameOnScreen) {
  ScratchDir dir;
  HostOptions own = ShortShowOptions(dir, "own.mkv");
  own.lossless = true;
  HeadlessHost ownHost(own);
  const std::vector<LogFrame> log = RunShow(ownHost, dir);
  HostOptions resampled = ShortShowOptions(dir, "sixty.mkv");
  resampled.lossless = true;
  resampled.videoFps = 60;
  HeadlessHost resampledHost(resampled);
  RunShow(resampledHost, dir);
  HostOptions h264 = ShortShowOptions(dir, "sixty.mp4");
  h264.videoFps = 60;
  HeadlessHost h264Host(h264);
  RunShow(h264Host, dir);
  ASSERT_GT(log.size(), 2000u);

  // From the first output moment at or after the first frame to the last frame.
  const int64_t first = (log.front().timeUs * 60 + 999999) / 1000000;
  const int64_t last = log.back().timeUs * 60 / 1000000 + 1;
  EXPECT_EQ(Probe(h264.videoPath, "stream=r_frame_rate,avg_frame_rate,display_aspect_ratio"),
            "display_aspect_ratio=4:3\nr_frame_rate=60/1\navg_frame_rate=60/1\n");
  const std::vector<int64_t> ticks = PacketTimes(h264.videoPath);
  ASSERT_FALSE(ticks.empty());
  const int64_t ticksPerFrame = (ticks.back() - ticks.front()) / static_cast<int64_t>(ticks.size() - 1);
  EXPECT_EQ(static_cast<int64_t>(ticks.size()), last - first + 1);
  for (size_t k = 0; k < ticks.size(); ++k) EXPECT_EQ(ticks[k] - ticks.front(), static_cast<int64_t>(k) * ticksPerFrame) << k;
  const Reencode again = PlainReencode(dir, h264.videoPath);
  EXPECT_EQ(again.warnings, "");
  EXPECT_EQ(again.frames, static_cast<int>(ticks.size()));

  // Output frames at chosen moments against the master's frame on screen then: the first, a
  // fade in the opening, around the water's one 320x240 frame (at 35.844 s), the closing page
  // and the last.
  std::map<uint64_t, uint64_t> onScreen;  // output frame: show frame
  for (const int64_t k : {first, first + 200, first + 201, first + 202, int64_t{2150}, int64_t{2151}, int64_t{2152},
                          int64_t{2670}, last}) {
    const auto shown = std::upper_bound(log.begin(), log.end(), k * 1000000 / 60,
                                        [](int64_t us, const LogFrame& f) { return us < f.timeUs; });
    onScreen[static_cast<uint64_t>(k - first)] = static_cast<uint64_t>(shown - log.begin() - 1);
  }
  std::set<uint64_t> outputs;
  std::set<uint64_t> shows;
  for (const auto& [output, show] : onScreen) {
    outputs.insert(output);
    shows.insert(show);
  }
  EXPECT_TRUE(shows.count(2511)) << "the 320x240 frame is on screen at one of the moments";
  const std::map<uint64_t, std::string> got = DecodedFrames(dir, resampled.videoPath, outputs, kCanvasWidth, kCanvasHeight);
  const std::map<uint64_t, std::string> want = DecodedFrames(dir, own.videoPath, shows, kCanvasWidth, kCanvasHeight);
  ASSERT_EQ(got.size(), outputs.size());
  ASSERT_EQ(want.size(), shows.size());
  for (const auto& [output, show] : onScreen) {
    EXPECT_TRUE(got.at(output) == want.at(show)) << "output frame " << output << ", show frame " << show;
  }
}


struct RunResult {
  int exitCode = -1;
  std::string err;
};

// The program run in the directory with those arguments; what it wrote on stderr.
RunResult RunUnchained(const ScratchDir& dir, const std::string& arguments) {
  const std::string err = dir.Path("../" + std::string("stderr-") + std::to_string(getpid()));
  const std::string command = "cd '" + dir.Path("") + "' && '" UNCHAINED_BINARY "' --headless " + arguments + " >/dev/null 2>'" + err + "'";
  const int status = std::system(WithDeadline(command).c_str());
  RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err)};
  std::remove(err.c_str());
  return r;
}

// Bad video options: one line naming the problem, exit 2, and no file made.
TEST(VideoExport, BadVideoOptionsAreOneLineExitTwoAndNoFile) {
  ScratchDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"--video show.avi PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--video show PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--video show.MP4.txt PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--lossless --video show.mp4 PLAY", "--lossless needs a Matroska file"},
      {"--video show.mp4 --lossless PLAY", "--lossless needs a Matroska file"},
      {"--lossless PLAY", "--lossless needs --video FILE.mkv"},
      {"--lossless=yes --video show.mkv PLAY", "takes no value"},
      {"--fps 60 PLAY", "--fps needs --video"},
      {"--fps 0 --video show.mp4 PLAY", "bad --fps \"0\""},
      {"--fps 241 --video show.mp4 PLAY", "bad --fps \"241\""},
      {"--fps 59.94 --video show.mp4 PLAY", "bad --fps"},
      {"--fps -30 --video show.mp4 PLAY", "bad --fps"},
      {"--fps 99999999999999999999 --video show.mp4 PLAY", "bad --fps"},
      {"--fps= --video show.mp4 PLAY", "bad --fps"},
      {"--fps 30 --fps 60 --video show.mp4 PLAY", "--fps given twice"},
      {"--video missing/show.mp4 PLAY", "cannot write missing/show.mp4"},
      {"--lossless --video missing/show.mkv PLAY", "cannot write missing/show.mkv"},
      {"--video /dev/full PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
      {"--video . PLAY", "name it .mp4, .mkv, .gif, .webp or .apng"},
  };
  for (const auto& [arguments, problem] : cases) {
    const RunResult r = RunUnchained(dir, arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << arguments << ": " << r.err;
    EXPECT_NE(r.err.find(problem), std::string::npos) << arguments << ": expected " << problem << ", got " << r.err;
    EXPECT_TRUE(dir.Names().empty()) << arguments;
  }
}

// A disk that fills while the video is written: the error names the file, and nothing is left.
TEST(VideoExport, AFullDiskEndsWithAnErrorAndNoPartialVideo) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path("small"));
  if (std::system(WithDeadline("mount -t tmpfs -o size=256k tmpfs '" + dir.Path("small") + "' 2>/dev/null", 60).c_str()) != 0) {
    GTEST_SKIP() << "no small file system can be mounted here";
  }
  const RunResult h264 = RunUnchained(dir, "--video small/v.mp4 PLAY");
  const bool h264Left = !std::filesystem::is_empty(dir.Path("small"));
  const RunResult master = RunUnchained(dir, "--lossless --video small/v.mkv PLAY");
  const bool masterLeft = !std::filesystem::is_empty(dir.Path("small"));
  EXPECT_EQ(std::system(WithDeadline("umount '" + dir.Path("small") + "'", 60).c_str()), 0);
  EXPECT_EQ(h264.exitCode, 2);
  EXPECT_EQ(h264.err, "unchained: cannot write small/v.mp4: No space left on device\n");
  EXPECT_FALSE(h264Left) << "no partial or temporary file";
  EXPECT_EQ(master.exitCode, 2);
  EXPECT_EQ(master.err, "unchained: cannot write small/v.mkv: No space left on device\n");
  EXPECT_FALSE(masterLeft) << "no partial or temporary file";
}

}  // namespace
