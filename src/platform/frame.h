// One displayed frame as the VGA scanned it, handed to the host at each start of
// vertical retrace.
#pragma once

#include <cstdint>
#include <string>

struct Frame {
  uint64_t number = 0;  // display frame, from 0
  uint64_t timeNs = 0;  // virtual time of the retrace start that completed it

  // The whole visible raster including the overscan border: one DAC index per pixel, and
  // the colour each pixel had when its line was scanned (0x00RRGGBB, 8-bit components).
  int rasterWidth = 0;
  int rasterHeight = 0;
  int rasterStride = 0;  // pixels from one raster line to the next
  const uint8_t* raster = nullptr;
  const uint32_t* rasterRgb = nullptr;
  // Where the active display lies inside the raster, in raster pixels and lines.
  int activeX = 0;
  int activeY = 0;
  int activeWidth = 0;
  int activeHeight = 0;

  // The picture at the mode's own size (320x200, 320x240, 320x480, 720x400), without border:
  // each row taken from the first scan line that showed it.
  int imageWidth = 0;
  int imageHeight = 0;
  const uint8_t* image = nullptr;

  bool unchanged = false;        // the same pixels and colours as the frame before
  bool imageUnchanged = false;   // the same pixels (indices) as the frame before
  uint8_t dac[768] = {};         // 6-bit components at the retrace start
  uint16_t startAddress = 0;     // the start address this frame was scanned from
  uint16_t lineCompare = 0;      // line compare at the retrace start
  std::string mode;              // "320x200", "720x400", ...
};
