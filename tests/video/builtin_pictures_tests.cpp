// The show's own pictures decode, through the show's decoder on the emulated VGA, to the
// colours ImageMagick reads from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/embedded.h"
#include "machine_test_support.h"
#include "scratch_dir.h"
#include "text_file_support.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/picture_check.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

// The program handed to RunRecorded is a plain function pointer, so its lambda cannot capture; the
// picture and the decoded palette pass through these two variables.
const unsigned char* Picture = nullptr;
Palette Colours;

TEST(BuiltInPictures, DecodeToTheColoursImageMagickReads) {
  const struct {
    const char* name;
    const unsigned char* data;
    unsigned long size;
  } pictures[] = {{"title", TitlePictureData, TitlePictureDataSize},
                  {"wobble", WobblePictureData, WobblePictureDataSize},
                  {"ball", BallPictureData, BallPictureDataSize},
                  {"credits", CreditsPictureData, CreditsPictureDataSize}};
  ScratchDir dir;
  for (const auto& p : pictures) {
    // A null result means that no problem was found.
    EXPECT_EQ(PictureProblem(p.data, p.size), nullptr) << p.name;
    dir.Write("picture.pcx", std::string(reinterpret_cast<const char*>(p.data), p.size));
    const std::string convert = "convert 'PCX:" + dir.Path("picture.pcx") + "' 'PPM:" + dir.Path("back.ppm") + "'";
    ASSERT_EQ(std::system(WithDeadline(convert).c_str()), 0) << p.name;
    const std::vector<uint8_t> back = PpmPixels(dir.Read("back.ppm"), 320, 200);
    // PpmPixels returns nothing for a header or length it does not expect; stopping here keeps the
    // loops below from indexing an empty vector.
    ASSERT_EQ(back.size(), 320u * 200 * 3) << p.name;

    Picture = p.data;
    RunRecorded([] {
      SetMode320x200();
      DecodePicture(Picture, Colours, 0);
    });
    // The planes and Colours still hold the decoded picture after the run, so they are compared
    // here, outside the program.
    for (unsigned y = 0; y < 200; ++y) {
      for (unsigned x = 0; x < 320; ++x) {
        const unsigned entry = PagePixel(0, x, y);
        for (unsigned c = 0; c < 3; ++c) {
          // ImageMagick's 8-bit components are cut to the DAC's six bits: 255 becomes 63 and 200
          // becomes 50.
          ASSERT_EQ(Colours[entry * 3 + c], back[(y * 320 + x) * 3 + c] >> 2) << p.name << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
