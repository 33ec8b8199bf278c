// Draws the window's frames where the frames are made, on the machine's thread, straight
// from the frame's raster: each frame over the one drawn last, only the rows whose indices
// or colours changed since, on a canvas the window lends it (the window's own surface, or a
// picture at the raster's size that a graphics card scales).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/common/crt_look.h"
#include "host/common/indexed_picture.h"
#include "host/common/picture_fit.h"
#include "host/common/sharp_scaler.h"
#include "platform/frame.h"

// Pixels 0x00RRGGBB, rows pitch pixels apart. Without pixels, the painter draws the raster
// one to one on a canvas of its own (see WindowPainter::Native).
struct Canvas {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

class WindowPainter {
 public:
  using IndexSet = std::array<uint64_t, 4>;  // colour indices, a bit each

  explicit WindowPainter(bool nearest, PictureAspect pictureAspect = PictureAspect::Monitor,
                         PictureLook pictureLook = PictureLook::Sharp)
      : nearestFilter(nearest), aspect(pictureAspect), look(pictureLook) {}
  // What changed in frame since the last paint, or everything, onto canvas. Returns the
  // canvas area drawn (empty: nothing changed).
  PictureRect Paint(const Frame& frame, const Canvas& canvas, bool everything);
  // The one-to-one canvas, the last frame's raster size: its rows are that many pixels apart.
  const uint32_t* Native() const { return native.data(); }

 private:
  // A raster row's parts across: the border left of the picture, the picture, the border
  // right of it. Colour changes are looked for in each on its own, so that a new border
  // colour does not paint the picture again.
  static constexpr size_t kParts = 3;
  static constexpr size_t kLeftBorder = 0;
  static constexpr size_t kPicture = 1;
  using Parts = std::array<Frame::Columns, kParts>;
  static Parts PartsOf(const Frame& frame);
  // Per raster row of frame, into changed: the pixels that show other indices or colours
  // than they were painted with, first to last; of those that show other colours in the
  // borders alone, into borderChanges, those of each side.
  void FindChangedRows(const Frame& frame);
  // The indices each part of row y of frame shows, worked out again only after the row's
  // indices changed.
  const std::array<IndexSet, kParts>& UsedIndices(const Frame& frame, int y);
  PictureRect PaintFitted(const Frame& frame, const Canvas& canvas, bool everything);
  PictureRect PaintNative(const Frame& frame, bool everything);
  void Remember(const Frame& frame);

  struct Geometry {
    int width, height, activeWidth, activeHeight, canvasWidth, canvasHeight, pitch;
    const void* pixels;
    bool operator==(const Geometry&) const = default;
  };

  bool nearestFilter;
  PictureAspect aspect;
  PictureLook look;  // on a canvas of the window's size; the one-to-one canvas has none
  bool painted = false;
  uint64_t paintedFrame = 0;
  uint64_t paintedBefore = 0;  // the frame painted before that
  int paintedWidth = 0;
  int paintedHeight = 0;
  std::vector<uint32_t> paintedPalettes;     // the colours each row was painted in
  std::vector<uint16_t> paintedRowPalettes;
  Parts parts{};
  std::vector<Frame::Columns> changed;  // per raster row
  std::array<std::vector<Frame::Columns>, 2> borderChanges;  // per side, per raster row
  bool bordersChanged = false;  // borderChanges holds some
  static constexpr uint64_t kNotYet = ~uint64_t{0};
  std::vector<std::array<IndexSet, kParts>> usedIndices;  // per raster row
  std::vector<uint64_t> usedIndicesOf;  // the frame each row's sets were taken in, or kNotYet
  SharpScaler scaler;
  Geometry scaledFor{};
  std::vector<uint32_t> native;
};
