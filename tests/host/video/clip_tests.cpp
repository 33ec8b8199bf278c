// Clips to share (GIF, WebP, APNG): what players show of them, decoded by Pillow, against
// the pictures and times they were made from.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/headless/headless_host.h"
#include "host/video/clip_formats.h"
#include "host/video/clip_timeline.h"
#include "host/video/clip_writer.h"
#include "platform/pc.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "video/palette.h"
#include "video/primitives.h"
#include "video/video_modes.h"

namespace {

constexpr uint64_t kShowFrameNs = 14'268'000;  // the show's frame period in mode 13h

// One picture as players should show it: from startNs on, the CRC-32 of its RGB bytes.
struct Shown {
  uint64_t startNs = 0;
  uint32_t crc = 0;
};

struct Decoded {
  int width = 0;
  int height = 0;
  int loop = -1;
  std::vector<uint32_t> durationsMs;
  std::vector<uint32_t> crcs;
};

Decoded Decode(const std::string& path) {
  const std::string script = (std::filesystem::path(__FILE__).parent_path() / "../../support/decode_clip.py").string();
  std::istringstream out(CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "'"));
  Decoded d;
  size_t count = 0;
  out >> d.width >> d.height >> count >> d.loop;
  for (size_t i = 0; i < count; ++i) {
    uint32_t ms = 0;
    uint32_t crc = 0;
    out >> ms >> crc;
    d.durationsMs.push_back(ms);
    d.crcs.push_back(crc);
  }
  return d;
}

// The frame's picture stretched to width x height in its DAC's colours, 6 bits widened to 8
// by repeating the top bits.
uint32_t ExpectedCrc(const std::vector<uint8_t>& image, int imageWidth, int imageHeight, const uint8_t* dac, int width,
                     int height) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t index = image[static_cast<size_t>(y * imageHeight / height) * imageWidth + x * imageWidth / width];
      for (int c = 0; c < 3; ++c) {
        const uint8_t v = dac[3 * index + c] & 0x3F;
        rgb.push_back(static_cast<uint8_t>(v << 2 | v >> 4));
      }
    }
  }
  return static_cast<uint32_t>(crc32(0, rgb.data(), static_cast<uInt>(rgb.size())));
}

// Consecutive equal pictures as one.
std::vector<Shown> Merged(const std::vector<Shown>& pictures) {
  std::vector<Shown> merged;
  for (const Shown& p : pictures) {
    if (merged.empty() || merged.back().crc != p.crc) merged.push_back(p);
  }
  return merged;
}

// What a player shows of the clip against what the show showed from startNs to endNs: every frame at least the format's shortest delay, the clip's length the show's to a
// tick, each picture one the show showed in that order, near the time it showed it, and
// every picture the show kept for longer than the shortest delay and a tick among them.
void ExpectShowsAsTheShow(const Decoded& clip, const std::vector<Shown>& show, uint64_t startNs, uint64_t endNs,
                          const ClipFormat& format, const std::string& what) {
  const uint64_t tickNs = 1'000'000'000 / format.ticksPerSecond;
  const uint64_t shortestNs = format.shortestTicks * tickNs;
  ASSERT_FALSE(clip.crcs.empty()) << what;
  EXPECT_EQ(clip.loop, 0) << what << ": loops for ever";
  std::vector<Shown> played;
  uint64_t atNs = 0;
  for (size_t i = 0; i < clip.crcs.size(); ++i) {
    EXPECT_GE(clip.durationsMs[i] * 1'000'000ull, shortestNs) << what << " frame " << i;
    played.push_back({atNs, clip.crcs[i]});
    atNs += clip.durationsMs[i] * 1'000'000ull;
  }
  const uint64_t lengthNs = endNs - startNs;
  EXPECT_LE(atNs > lengthNs ? atNs - lengthNs : lengthNs - atNs, tickNs / 2) << what << ": the clip's length";
  const std::vector<Shown> pictures = Merged(show);
  size_t next = 0;
  for (const Shown& p : Merged(played)) {
    while (next < pictures.size() && pictures[next].crc != p.crc) ++next;
    ASSERT_LT(next, pictures.size()) << what << ": the picture at " << p.startNs / 1e6 << " ms is none the show showed next";
    const int64_t showNs = static_cast<int64_t>(pictures[next].startNs) - static_cast<int64_t>(startNs);
    const auto playedNs = static_cast<int64_t>(p.startNs);
    EXPECT_LE(showNs, playedNs + static_cast<int64_t>(shortestNs + tickNs / 2)) << what << " at " << p.startNs / 1e6 << " ms";
    EXPECT_GE(showNs + static_cast<int64_t>(tickNs / 2), playedNs) << what << " at " << p.startNs / 1e6 << " ms";
    ++next;
  }
  std::vector<uint32_t> playedCrcs;
  for (const Shown& p : played) playedCrcs.push_back(p.crc);
  for (size_t i = 0; i + 1 < pictures.size(); ++i) {
    if (pictures[i + 1].startNs - pictures[i].startNs < shortestNs + tickNs) continue;
    EXPECT_NE(std::find(playedCrcs.begin(), playedCrcs.end(), pictures[i].crc), playedCrcs.end())
        << what << ": the picture the show kept from " << pictures[i].startNs / 1e6 << " ms is missing";
  }
}

TEST(ClipTimeline, EveryFrameLastsTheShortestDelayAndEndsOnTheShowsRoundedTime) {
  for (const ClipFormat& format : kClipFormats) {
    ClipTimeline timeline(format.ticksPerSecond, format.shortestTicks);
    const uint64_t startNs = 5'000'123;
    timeline.Start(startNs);
    uint64_t endTicks = 0;
    int droppedInARow = 0;
    const int frames = 350;
    for (int i = 1; i <= frames; ++i) {
      const uint64_t timeNs = startNs + i * kShowFrameNs;
      const uint32_t ticks = timeline.Next(timeNs);
      // A GIF's two hundredths are less than two of the show's frames: it never drops two in
      // a row; the milliseconds of the others drop none.
      droppedInARow = ticks == 0 ? droppedInARow + 1 : 0;
      EXPECT_LE(droppedInARow, format.ticksPerSecond == 100 ? 1 : 0) << format.extension << " frame " << i;
      if (ticks == 0) continue;
      EXPECT_GE(ticks, format.shortestTicks) << format.extension << " frame " << i;
      endTicks += ticks;
      const double exact = static_cast<double>(timeNs - startNs) * format.ticksPerSecond / 1e9;
      EXPECT_LE(std::abs(static_cast<double>(endTicks) - exact), 0.5) << format.extension << " frame " << i;
    }
    EXPECT_EQ(timeline.End(startNs + frames * kShowFrameNs), 0u) << format.extension;
  }
}

// Frames made here: noise in all 256 colours (enough for the LZW table to fill and start
// again), its fade through the DAC, a square moving over black at 20 ms and in a burst of
// 5 ms, a frame of a smaller mode, and a still kept longer than a delay field holds.
struct MadeFrame {
  uint64_t timeNs = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> image;
  std::array<uint8_t, 768> dac{};
};

std::vector<MadeFrame> MadeFrames() {
  std::mt19937 random(7);
  std::vector<MadeFrame> frames;
  uint64_t atNs = 1'000'000;
  std::array<uint8_t, 768> colours{};
  for (uint8_t& c : colours) c = static_cast<uint8_t>(random() % 64);
  MadeFrame noise{atNs, 320, 200, std::vector<uint8_t>(320 * 200), colours};
  for (uint8_t& p : noise.image) p = static_cast<uint8_t>(random());
  for (int step = 0; step < 8; ++step, atNs += 20'000'000) {
    frames.push_back(noise);
    frames.back().timeNs = atNs;
    for (uint8_t& c : frames.back().dac) c = static_cast<uint8_t>(c * (8 - step) / 8);
  }
  for (int i = 0; i < 40; ++i, atNs += i < 20 ? 20'000'000 : 5'000'000) {
    MadeFrame square{atNs, 320, 200, std::vector<uint8_t>(320 * 200), colours};
    for (int y = 50; y < 70; ++y) {
      for (int x = 0; x < 20; ++x) square.image[y * 320 + 5 * i + x] = static_cast<uint8_t>(1 + i);
    }
    frames.push_back(square);
  }
  MadeFrame small{atNs, 160, 100, std::vector<uint8_t>(160 * 100), colours};
  for (size_t i = 0; i < small.image.size(); ++i) small.image[i] = static_cast<uint8_t>(i / 160 + i % 7);
  frames.push_back(small);
  atNs += 30'000'000;
  frames.push_back(noise);
  frames.back().timeNs = atNs;
  return frames;
}

TEST(ClipWriter, EachFormatShowsEveryPictureInItsOwnColoursAtItsTime) {
  ScratchDir dir;
  const std::vector<MadeFrame> made = MadeFrames();
  // The last picture stays 700 s, past what a GIF's and an APNG's delays hold.
  const uint64_t endNs = made.back().timeNs + 700'000'000'000ull;
  for (const ClipFormat& format : kClipFormats) {
    for (const int scale : {1, 2}) {
      const std::string what = std::string(format.extension) + " at scale " + std::to_string(scale);
      const std::string path = dir.Path("clip" + std::to_string(scale) + std::string(format.extension));
      ClipWriter writer;
      std::string error;
      ASSERT_TRUE(writer.Open(path, {}, scale, &error)) << error;
      std::vector<Shown> show;
      for (uint64_t n = 0; n < made.size(); ++n) {
        const MadeFrame& m = made[n];
        Frame frame;
        frame.number = n;
        frame.timeNs = m.timeNs;
        frame.imageWidth = m.width;
        frame.imageHeight = m.height;
        frame.image = m.image.data();
        std::copy(m.dac.begin(), m.dac.end(), frame.dac);
        ASSERT_TRUE(writer.Add(frame, &error)) << error;
        show.push_back({m.timeNs, ExpectedCrc(m.image, m.width, m.height, m.dac.data(), 320 * scale, 200 * scale)});
      }
      ASSERT_TRUE(writer.Finish(endNs, &error)) << error;
      const Decoded clip = Decode(path);
      EXPECT_EQ(clip.width, 320 * scale) << what;
      EXPECT_EQ(clip.height, 200 * scale) << what;
      ExpectShowsAsTheShow(clip, show, made.front().timeNs, endNs, format, what);
    }
  }
  EXPECT_EQ(dir.Names().size(), 2 * std::size(kClipFormats)) << "no temporary file left";
}

// Bars of sixteen colours, faded out to black through the DAC over 64 frames.
void FadeBars() {
  TraceScene("cube");
  SetMode320x200();
  Palette palette{};
  for (int i = 0; i < 16; ++i) {
    palette[3 * i] = static_cast<uint8_t>(4 * i);
    palette[3 * i + 1] = static_cast<uint8_t>(63 - 4 * i);
    palette[3 * i + 2] = static_cast<uint8_t>(i % 2 ? 63 : 20);
    FillRect(static_cast<uint16_t>(20 * i), 0, static_cast<uint16_t>(20 * i + 20), 200, static_cast<uint8_t>(i));
  }
  SetPalette(palette);
  ShowPage(0);
  FadeOut(palette);
  TraceScene("shell");
}

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// A fade made by the show's own palette code, through the headless host: each clip frame
// in exactly the colours of the DAC that the frame log gives for a frame of the fade.
TEST(ClipWriter, AFadeKeepsEachFramesOwnDacColours) {
  ScratchDir dir;
  std::vector<uint8_t> bars(320 * 200);
  for (size_t i = 0; i < bars.size(); ++i) bars[i] = static_cast<uint8_t>(i % 320 / 20);
  for (const ClipFormat& format : kClipFormats) {
    const std::string what(format.extension);
    HostOptions options;
    options.videoPath = dir.Path("fade" + what);
    options.tracePath = dir.Path("fade.jsonl");
    HeadlessHost host(options);
    host.SetClipPictureSize([] { return PictureSize{320, 200}; });  // as the program finds it, by a run ahead
    std::string error;
    ASSERT_TRUE(host.Open(&error)) << error;
    MachineConfig config;
    config.host = &host;
    VideoStartup();
    ASSERT_TRUE(host.Finish(RunProgram(config, FadeBars), &error)) << error;
    // The frames of the log from the one that first shows all the bars.
    const std::vector<std::string> lines = Lines(ReadFile(options.tracePath));
    ASSERT_GE(lines.size(), 2u) << what;
    const std::string barsImage = LogField(lines[lines.size() - 2], "image");
    std::vector<Shown> show;
    int fadeFrames = 0;
    for (const std::string& line : lines) {
      if (LogField(line, "image") != barsImage) continue;
      const std::vector<uint8_t> dac = Hex(LogField(line, "dac"));
      show.push_back({std::stoull(LogField(line, "t_us")) * 1000, ExpectedCrc(bars, 320, 200, dac.data(), 320, 200)});
      fadeFrames += show.size() > 1 && show.back().crc != show[show.size() - 2].crc;
    }
    ASSERT_GE(fadeFrames, 60) << what << ": the fade shows in the log";
    const Decoded clip = Decode(options.videoPath);
    // The run's first frames are in text mode; from its first frame of the bars on, the clip
    // is the show.
    const uint64_t runStartNs = std::stoull(LogField(lines.front(), "t_us")) * 1000;
    std::vector<uint32_t> durations;
    std::vector<uint32_t> crcs;
    uint64_t skippedNs = 0;
    // Black, as the fade ends, is also what the mode set shows.
    const auto inShow = [&](uint32_t crc) {
      return crc != show.back().crc && std::any_of(show.begin(), show.end(), [&](const Shown& p) { return p.crc == crc; });
    };
    for (size_t i = 0; i < clip.crcs.size(); ++i) {
      if (durations.empty() && !inShow(clip.crcs[i])) {
        skippedNs += clip.durationsMs[i] * 1'000'000ull;
        continue;
      }
      durations.push_back(clip.durationsMs[i]);
      crcs.push_back(clip.crcs[i]);
    }
    ASSERT_FALSE(crcs.empty()) << what << ": no frame shows the bars";
    const Decoded fade{clip.width, clip.height, clip.loop, durations, crcs};
    const uint64_t endNs = runStartNs + (std::accumulate(clip.durationsMs.begin(), clip.durationsMs.end(), uint64_t{0}) * 1'000'000);
    ExpectShowsAsTheShow(fade, show, runStartNs + skippedNs, endNs, format, what);
    std::vector<uint32_t> distinct = crcs;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_GE(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), format.ticksPerSecond == 100 ? 30 : 60)
        << what << ": the fade's steps are there";
  }
}

// The whole show as a GIF, as a user makes it: at the size most of its frames have, and as
// long as the show to a frame.
TEST(Clip, TheWholeShowAsAGifKeepsTheShowsClock) {
  ScratchDir dir;
  const std::string summary = CommandOutput("cd '" + dir.Path("") + "' && '" UNCHAINED_BINARY
                                            "' --headless --video show.gif --trace show.jsonl PLAY 2>&1");
  const size_t virtualAt = summary.find(" s virtual");
  ASSERT_NE(virtualAt, std::string::npos) << summary;
  const double endS = std::stod(summary.substr(summary.rfind(' ', virtualAt - 1) + 1));
  const double firstS = std::stod(LogField(Lines(ReadFile(dir.Path("show.jsonl"))).front(), "t_us")) / 1e6;
  const std::string stream = CommandOutput("ffprobe -v error -show_entries stream=width,height -of csv=p=0 '" +
                                           dir.Path("show.gif") + "'");
  EXPECT_EQ(stream, "320,200\n");
  std::istringstream packets(CommandOutput("ffprobe -v error -show_entries packet=duration_time -of csv=p=0 '" +
                                           dir.Path("show.gif") + "'"));
  double lengthS = 0;
  int frames = 0;
  for (double d = 0; packets >> d; ++frames) lengthS += d;
  EXPECT_GT(frames, 5000);
  EXPECT_NEAR(lengthS, endS - firstS, kShowFrameNs / 1e9);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"show.gif", "show.jsonl"}));
}

// Five seconds of the cube scene in each format, against a shot of a frame in them: a picture
// the show kept from the frame before that frame to two after it is the one the clip plays at
// its time (the cube draws a picture every four frames).
TEST(Clip, AStretchOfASceneIsTheShowsFramesToTheUntilFrame) {
  ScratchDir dir;
  const std::string stretch = "cd '" + dir.Path("") + "' && '" UNCHAINED_BINARY "' --headless --from cube --until cube+5s ";
  const std::string run = CommandOutput(stretch + "--trace cube.jsonl PLAY 2>&1");
  std::vector<std::string> lines = Lines(ReadFile(dir.Path("cube.jsonl")));
  ASSERT_GT(lines.size(), 300u) << run;
  lines.pop_back();  // the end line
  const auto same = [&](size_t a, size_t b) {
    return LogField(lines[a], "image") == LogField(lines[b], "image") && LogField(lines[a], "dac") == LogField(lines[b], "dac");
  };
  size_t shot = lines.size() / 2;
  while (shot + 2 < lines.size() && !(same(shot - 1, shot) && same(shot + 1, shot) && same(shot + 2, shot))) ++shot;
  ASSERT_LT(shot + 2, lines.size()) << "a picture kept for four frames";
  CommandOutput(stretch + "--shot f" + LogField(lines[shot], "frame") + ":shot.png PLAY 2>&1");
  const std::string shotCrc = CommandOutput("/usr/bin/python3 -c 'import sys, zlib; from PIL import Image; "
                                            "print(zlib.crc32(Image.open(sys.argv[1]).convert(\"RGB\").tobytes()))' '" +
                                            dir.Path("shot.png") + "'");
  const uint64_t firstUs = std::stoull(LogField(lines.front(), "t_us"));
  const uint64_t lastUs = std::stoull(LogField(lines.back(), "t_us"));
  const uint64_t periodUs = lastUs - std::stoull(LogField(lines[lines.size() - 2], "t_us"));
  const uint64_t shotUs = std::stoull(LogField(lines[shot], "t_us")) - firstUs;
  for (const ClipFormat& format : kClipFormats) {
    const std::string name = "cube" + std::string(format.extension);
    CommandOutput(stretch + "--video " + name + " PLAY 2>&1");
    const Decoded clip = Decode(dir.Path(name));
    EXPECT_EQ(clip.width, 320) << name;
    EXPECT_EQ(clip.height, 200) << name;
    uint64_t atUs = 0;
    uint32_t playing = 0;
    for (size_t i = 0; i < clip.crcs.size(); ++i) {
      if (atUs <= shotUs) playing = clip.crcs[i];
      atUs += clip.durationsMs[i] * 1000ull;
    }
    EXPECT_EQ(std::to_string(playing) + "\n", shotCrc) << name << ": the picture of frame " << LogField(lines[shot], "frame");
    EXPECT_NEAR(static_cast<double>(atUs), static_cast<double>(lastUs + periodUs - firstUs), 1e6 / format.ticksPerSecond / 2)
        << name << ": as long as the frames to the --until one and one frame more";
  }
}

// Only the WebP module binds libwebp, loaded when a WebP is written.
TEST(Clip, LibwebpIsInItsModuleNotInTheProgram) {
  const std::string needed = CommandOutput("readelf -d '" UNCHAINED_BINARY "'");
  ASSERT_NE(needed.find("NEEDED"), std::string::npos) << "readelf reads the program";
  EXPECT_EQ(needed.find("webp"), std::string::npos) << needed;
}

}  // namespace
