// The look of the picture on a VGA monitor: every raster line is one sweep of the beam
// (a 200-line mode's double scan is two), brightest along its middle and darker towards
// the lines either side, and a bright beam spreads wider, closing the gap (bloom). Worked
// out in linear light, with the gain that keeps a line's mean brightness where it was, so
// only colours near full brightness, which cannot be made brighter, lose a little.
//
// On a canvas, each destination row covers a stretch of raster lines and so has one
// brightness profile; it is folded into the row's colour lookup: the row's 256 colours
// darkened once (a component at a time, through a table per level of the profile), instead
// of every pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class PictureLook {
  Sharp,  // the pixels as they are
  Crt,    // scan lines and bloom, as on a monitor
};

class CrtLook {
 public:
  // Steps of a row's profile: each a few per cent of the darkening at most.
  static constexpr int kLevels = 32;

  // The model. The share of the gap between lines in a stretch [from, to) of raster lines
  // (in lines from the top): the mean of cos²(πx), 1 on a line's edge, 0 along its middle.
  static double GapShare(double from, double to);
  // A colour component's linear brightness (0-1) on a row with that gap share.
  static double Brightness(double linear, double gapShare);
  // sRGB's encoding, 8-bit values to linear light and back.
  static double Linear(uint8_t encoded);
  static uint8_t Encoded(double linear);

  // Works out each destination row's level when sourceHeight raster lines fill
  // destinationHeight rows.
  void Configure(int sourceHeight, int destinationHeight);
  // The gap share destination row row is shown with: its own, to the nearest level.
  double RowShare(int row) const { return static_cast<double>(RowLevel(row)) / (kLevels - 1); }
  // Destination row row's level of the profile, 0 to kLevels - 1.
  int RowLevel(int row) const { return rowLevels[static_cast<size_t>(row)]; }
  // colours (256 of 0x00RRGGBB) as destination row row shows them, in one place per level,
  // kept until colours at the same place could have changed: Fresh says when. made: whether
  // that level's colours were made again.
  const uint32_t* Colours(const uint32_t* colours, int row, bool* made = nullptr);
  // Before a picture is scaled: colours seen before may have changed where they lie.
  void Fresh();

 private:
  struct Darkened {
    std::array<uint32_t, 256> from{};
    std::array<uint32_t, 256> to{};
    const uint32_t* checked = nullptr;  // colours found the same as from since Fresh
    bool made = false;
  };
  std::vector<uint8_t> rowLevels;
  std::array<Darkened, kLevels> darkened;
};
