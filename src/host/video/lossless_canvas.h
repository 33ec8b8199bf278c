// The lossless master's pictures: each frame's active area enlarged by whole factors of its
// raster (320 pixels doubled across, every scan line once) and centred on a 720x480 canvas
// of the border colour, each line in the colours it was scanned with, as 0x00RRGGBB.
#pragma once

#include <cstdint>

#include "host/common/indexed_picture.h"
#include "host/common/picture_fit.h"

constexpr int kLosslessWidth = 720;
constexpr int kLosslessHeight = 480;

// Where an active area of that size lies on the canvas.
PictureRect LosslessPlace(int activeWidth, int activeHeight);

// Canvas rows [first, last) of the raster whose active area is active, at canvas (row 0).
// Each row's border is the raster's border on the line the row shows, or on the nearest one.
void DrawLosslessRows(const PictureView& raster, const PictureRect& active, uint32_t* canvas, int first, int last);
