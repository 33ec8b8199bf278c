// Where a frame goes in an output: every mode's picture fills the same 4:3 area, or shows its
// pixels square, the border around it in the same pixel shape, centred.
#include <gtest/gtest.h>

#include "host/common/picture_fit.h"

namespace {

TEST(PictureFit, EveryModeFillsFourByThreeOrShowsSquarePixels) {
  const struct {
    int rasterWidth, rasterHeight, activeWidth, activeHeight;
    PictureAspect aspect;
    PictureRect want;
  } cases[] = {
      {320, 200, 320, 200, PictureAspect::Monitor, {0, 0, 960, 720}},
      {320, 240, 320, 240, PictureAspect::Monitor, {0, 0, 960, 720}},
      {320, 480, 320, 480, PictureAspect::Monitor, {0, 0, 960, 720}},
      {720, 400, 720, 400, PictureAspect::Monitor, {0, 0, 960, 720}},
      {320, 200, 320, 200, PictureAspect::Square, {0, 60, 960, 600}},
      {320, 240, 320, 240, PictureAspect::Square, {0, 0, 960, 720}},
      {320, 480, 320, 480, PictureAspect::Square, {240, 0, 480, 720}},
      {720, 400, 720, 400, PictureAspect::Square, {0, 93, 960, 533}},
      // A border of 16 pixels each way around the picture, in the picture's pixel shape.
      {352, 232, 320, 200, PictureAspect::Monitor, {25, 0, 910, 720}},
      {352, 232, 320, 200, PictureAspect::Square, {0, 43, 960, 633}},
  };
  for (const auto& c : cases) {
    const PictureRect got = FitPicture(c.rasterWidth, c.rasterHeight, c.activeWidth, c.activeHeight, 960, 720, c.aspect);
    const std::string name = std::to_string(c.rasterWidth) + "x" + std::to_string(c.rasterHeight) +
                             (c.aspect == PictureAspect::Square ? " square" : " 4:3");
    EXPECT_EQ(got.x, c.want.x) << name;
    EXPECT_EQ(got.y, c.want.y) << name;
    EXPECT_EQ(got.width, c.want.width) << name;
    EXPECT_EQ(got.height, c.want.height) << name;
  }
}

}  // namespace
