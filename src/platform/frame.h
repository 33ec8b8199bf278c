// One displayed frame as the VGA scanned it, handed to the host at each start of
// vertical retrace.
#pragma once

#include <cstdint>
#include <string>

struct Frame {
  uint64_t number = 0;  // display frame, from 0
  uint64_t timeNs = 0;  // virtual time of the retrace start that completed it

  // The whole visible raster including the overscan border: one DAC index per pixel.
  int rasterWidth = 0;
  int rasterHeight = 0;
  int rasterStride = 0;  // pixels from one raster line to the next
  const uint8_t* raster = nullptr;
  // For hosts that want colours: the DAC states the lines were scanned with (256 colours of
  // 0x00RRGGBB, 8-bit components, each), and for each raster line which of them it was.
  const uint32_t* palettes = nullptr;
  int paletteCount = 0;
  const uint16_t* linePalettes = nullptr;
  const uint32_t* LineColours(int line) const { return palettes + 256 * static_cast<size_t>(linePalettes[line]); }
  // For the same hosts: per raster line, the number of the frame in which its indices last
  // changed (this frame's number: in this frame), the frame in which they changed before
  // that, and the pixels [first, last) of the line that changed in the last of them.
  const uint64_t* lineChangedIn = nullptr;
  const uint64_t* lineChangedBefore = nullptr;
  struct Columns {
    uint16_t first = 0;
    uint16_t last = 0;
    bool Empty() const { return first >= last; }
    bool operator==(const Columns&) const = default;
    // From the first pixel of either to the last of either; an empty one adds none.
    Columns With(Columns other) const {
      if (Empty()) return other;
      if (other.Empty()) return *this;
      return {first < other.first ? first : other.first, last > other.last ? last : other.last};
    }
  };
  const Columns* lineChangedColumns = nullptr;
  // For the same hosts: per raster line, 1 where the line is a copy of the one above, in the
  // same colours (the second scan of a double-scanned row, say); 0 says nothing.
  const uint8_t* lineCopiesAbove = nullptr;
  // Where the active display lies inside the raster, in raster pixels and lines.
  int activeX = 0;
  int activeY = 0;
  int activeWidth = 0;
  int activeHeight = 0;

  // The picture at the mode's own size (320x200, 320x240, 320x480, 720x400), without border:
  // each row taken from the first scan line that showed it. Null where the host did not want
  // it (MachineHost::WantsImage); its size is given all the same.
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
