// Draws the window's frames where the frames are made, on the machine's thread: it keeps
// the frame drawn last and draws each new one over it, only the rows that changed, on a
// canvas the window lends it (the window's own surface, or a picture at the raster's size
// that a graphics card scales).
#pragma once

#include <cstdint>
#include <vector>

#include "host/indexed_picture.h"
#include "host/picture_fit.h"
#include "host/sharp_scaler.h"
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
  explicit WindowPainter(bool nearest) : nearestFilter(nearest) {}
  // The frame's raster and colours into the kept picture.
  void Take(const Frame& frame);
  // What was taken since the last paint, or everything, onto canvas. Returns the canvas area
  // drawn (empty: nothing changed).
  PictureRect Paint(const Canvas& canvas, bool everything);
  // Where the picture lies in an output of that size.
  PictureRect Place(int outWidth, int outHeight) const;
  // The one-to-one canvas, the kept raster's size: its rows are Width() pixels apart.
  const uint32_t* Native() const { return native.data(); }
  int Width() const { return kept.width; }
  int Height() const { return kept.height; }
  int ActiveWidth() const { return activeWidth; }
  int ActiveHeight() const { return activeHeight; }

 private:
  PictureRect PaintFitted(const Canvas& canvas, bool everything);
  PictureRect PaintNative(bool everything);

  struct Geometry {
    int width, height, x, y, w, h, canvasWidth, canvasHeight, pitch;
    const void* pixels;
    bool operator==(const Geometry&) const = default;
  };

  bool nearestFilter;
  IndexedPicture kept;
  std::vector<bool> changedRows;  // the last frame's rows that differ from the one before
  std::vector<bool> unpainted;    // rows taken since the last paint that changed
  int activeWidth = 1;
  int activeHeight = 1;
  SharpScaler scaler;
  Geometry paintedFor{};
  std::vector<uint32_t> native;
};
