// Pictures written by real PCX encoders (netpbm's ppmtopcx, ImageMagick's convert) decode
// to the pixels and palette that the same tool reads back from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine_test_support.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "video/palette.h"
#include "video/picture_check.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr unsigned kWidth = 320;
constexpr unsigned kHeight = 200;

// Entry i has 6-bit red i mod 64 and green i div 4, so the 6-bit colour names its entry;
// the low two bits of each 8-bit component are set too, so that only a shift gets them right.
void EntryColour(unsigned i, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>((i & 63) << 2 | (i & 3));
  rgb[1] = static_cast<uint8_t>((i >> 2) << 2 | (i >> 6));
  rgb[2] = static_cast<uint8_t>(i * 37 + 3);
}

// Rows of one colour (runs past 63), short runs across every value, single pixels of 0xC0-0xFF.
unsigned EntryAt(unsigned x, unsigned y) {
  if (y % 10 == 0) return y;
  if (y % 10 == 1) return 0xC0 + x % 64;
  return (x / (1 + y % 7) + y * 3) % 256;
}

std::string Ppm() {
  std::string ppm = "P6\n320 200\n255\n";
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      uint8_t rgb[3];
      EntryColour(EntryAt(x, y), rgb);
      ppm.append(reinterpret_cast<const char*>(rgb), 3);
    }
  }
  return ppm;
}

int Shell(const std::string& command) { return std::system(WithDeadline(command).c_str()); }

const Bytes* File = nullptr;
Palette Colours;
bool Decoded = false;

struct Encoder {
  const char* name;
  const char* tool;    // must be on the PATH
  const char* encode;  // printf-style: input PPM, output PCX
  const char* readBack;  // input PCX, output PPM
};

const Encoder kEncoders[] = {
    {"netpbm", "ppmtopcx", "ppmtopcx -8bit '%s' > '%s' 2>/dev/null", "pcxtoppm '%s' > '%s' 2>/dev/null"},
    {"ImageMagick", "convert", "convert '%s' -type Palette 'PCX:%s'", "convert 'PCX:%s' 'PPM:%s'"},
};

std::string Format(const char* pattern, const std::string& a, const std::string& b) {
  char command[1024];
  std::snprintf(command, sizeof command, pattern, a.c_str(), b.c_str());
  return command;
}

TEST(PcxEncoders, DecodedPixelsAndPaletteMatchWhatTheToolReadsBack) {
  ScratchDir dir;
  const std::string ppm = Ppm();
  dir.Write("in.ppm", ppm);
  for (const Encoder& e : kEncoders) {
    ASSERT_EQ(Shell(std::string("command -v ") + e.tool + " >/dev/null"), 0) << e.tool << " is not installed (tools/install-deps)";
    ASSERT_EQ(Shell(Format(e.encode, dir.Path("in.ppm"), dir.Path("out.pcx"))), 0) << e.name;
    ASSERT_EQ(Shell(Format(e.readBack, dir.Path("out.pcx"), dir.Path("back.ppm"))), 0) << e.name;
    const std::string pcx = dir.Read("out.pcx");
    const Bytes file(pcx.begin(), pcx.end());
    const Bytes back = PpmPixels(dir.Read("back.ppm"), kWidth, kHeight);
    ASSERT_EQ(back, PpmPixels(ppm, kWidth, kHeight)) << e.name << ": the tool reads back the picture it was given";

    const char* problem = PictureProblem(file.data(), file.size());
    EXPECT_EQ(problem, nullptr) << e.name << ": " << problem;
    File = &file;
    RunRecorded([] {
      SetMode320x200();
      Decoded = DecodePictureChecked(File->data(), File->size(), Colours, 0);
    });
    ASSERT_TRUE(Decoded) << e.name;
    for (unsigned y = 0; y < kHeight; ++y) {
      for (unsigned x = 0; x < kWidth; ++x) {
        const unsigned entry = PagePixel(0, x, y);
        for (unsigned c = 0; c < 3; ++c) {
          ASSERT_EQ(Colours[entry * 3 + c], back[(y * kWidth + x) * 3 + c] >> 2)
              << e.name << " at " << x << "," << y << " entry " << entry << " component " << c;
        }
      }
    }
  }
}

}  // namespace
