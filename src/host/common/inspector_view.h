// The inspector's picture of one moment: video memory as a 320-wide unchained mode would scan
// it (or the four planes side by side) in the DAC's colours, the window the frame was scanned
// from outlined and the bytes written in the frame marked; the DAC as 16x16 swatches with the
// entries changed in the frame marked; the beam strip of what the program did on each scan
// line; the registers as text. A pure function of the snapshot.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/inspector_snapshot.h"

struct InspectorViewOptions {
  bool planesSideBySide = false;
  int hoveredDacEntry = -1;  // its 6-bit components are shown in the text (-1: none)
};

// Where the parts of the view lie, in pixels from its top left corner.
struct InspectorLayout {
  static constexpr int kRowBytes = 80;        // plane offsets per row of the memory view
  static constexpr int kMemoryRows = 820;     // 65536 / 80, the last row partly
  static constexpr int kPlaneGap = 4;         // between planes side by side
  static constexpr int kBeamColumn = 5;       // one mark's column, gap included
  static constexpr int kSwatch = 12;
  static constexpr int kSwatchPitch = 14;
  int memoryX = 8;
  int memoryY = 20;
  int memoryWidth = 320;
  int beamX = 0;
  int beamY = 20;
  int dacX = 0;
  int dacY = 20;
  int textX = 0;
  int textY = 0;
  int width = 0;
  int height = 0;
};
InspectorLayout InspectorLayoutFor(const InspectorViewOptions& options);

struct ViewPoint {
  int x = 0;
  int y = 0;
};
// The pixel that shows byte offset of plane in the memory view.
ViewPoint InspectorMemoryPixel(const InspectorLayout& layout, const InspectorViewOptions& options, unsigned plane,
                               uint32_t offset);
// The pixel at the top left of a DAC entry's swatch; the entry whose swatch holds (x, y).
ViewPoint InspectorSwatchPixel(const InspectorLayout& layout, unsigned entry);
std::optional<unsigned> InspectorDacEntryAt(const InspectorLayout& layout, int x, int y);

// The colours the view gives its marks (0x00RRGGBB).
inline constexpr uint32_t kInspectorWindowOutline = 0xFFFF00;  // the scanned window above the split
inline constexpr uint32_t kInspectorSplitOutline = 0x00FFFF;   // below it
inline constexpr uint32_t kInspectorWriteMark = 0xFF00FF;      // a quarter of a written byte's colour
inline constexpr uint32_t kInspectorDacChanged = 0xFFFFFF;     // frame around a changed swatch
inline constexpr uint32_t kInspectorBeamColours[4] = {0xFF4040, 0x40FF40, 0xFFFF40, 0x4080FF};  // BeamMark bits 0-3
// What the memory view shows for a byte of colour rgb: halved outside the scanned window,
// then a quarter the write mark where written.
uint32_t InspectorByteColour(uint32_t rgb, bool scanned, bool written);

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
RgbPicture InspectorView(const InspectorSnapshot& snapshot, const InspectorViewOptions& options);
