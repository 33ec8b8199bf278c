// Palette-indexed pictures as the hosts read them: DAC indices, and each row's 256 colours
// as that line was scanned, so a DAC change in mid-frame shows from the line after it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame.h"

// count indices looked up in colours, at out.
void LookUpColours(const uint8_t* indices, const uint32_t* colours, int count, uint32_t* out);

// A picture where it lies: rows stride pixels apart, each with its colours.
struct PictureView {
  int width = 0;
  int height = 0;
  int stride = 0;
  const uint8_t* pixels = nullptr;
  const uint32_t* palettes = nullptr;     // 256 colours (0x00RRGGBB) each
  const uint16_t* rowPalettes = nullptr;  // per row, which of palettes
  // Per row, 1 where it is known to show what the row above does; without it, rows are
  // compared where that matters.
  const uint8_t* rowCopiesAbove = nullptr;

  // A frame's raster, in the frame's own buffers.
  static PictureView Of(const Frame& frame);
  const uint8_t* Row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
  const uint32_t* RowColours(int y) const { return palettes + 256 * static_cast<size_t>(rowPalettes[y]); }
  // Pixels [from, to) of row y as 0x00RRGGBB, at out[from, to).
  void RowRgb(int y, int from, int to, uint32_t* out) const;
};

// A copy of a frame's raster, rows packed.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palettes;
  std::vector<uint16_t> rowPalettes;

  // The frame's raster and the colours of its lines.
  void CopyFrom(const Frame& frame);
  PictureView View() const { return {width, height, width, pixels.data(), palettes.data(), rowPalettes.data()}; }
};
