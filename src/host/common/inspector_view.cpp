/*
 * Paints one snapshot into a 0x00RRGGBB picture. InspectorView gets its positions from
 * InspectorLayoutFor, clears the picture, then lets the memory, beam, DAC and text painters draw
 * through one Canvas, which drops pixels outside the picture. Nothing is kept between calls, so
 * equal snapshots and options give equal pictures. The functions that map a byte or DAC entry to a
 * pixel are the same ones the painters use, so a caller's hit test agrees with what was drawn as
 * long as both use the same layout.
 */
#include "host/common/inspector_view.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

#include "data/embedded.h"
#include "platform/dac.h"

namespace {

constexpr uint32_t kBackground = 0x101018;
constexpr uint32_t kText = 0xD0D0D0;
constexpr uint32_t kHeading = 0xFFFFFF;
constexpr uint32_t kDisplayedLine = 0x303038;
constexpr uint32_t kBlankLine = 0x1C1C20;
constexpr uint32_t kTick = 0xFFFFFF;
constexpr int kLineHeight = 10;
constexpr int kMargin = 8;
// 28 glyphs of 8 pixels are 224 pixels, exactly the width of 16 swatches at a pitch of 14, so the
// text column and the DAC grid share one width.
constexpr int kTextColumns = 28;

// All three channels are shifted at once, and the mask clears the bits that fall into the channel
// below. Without it 0x000100, a green of 1, would turn into 0x000080, a blue of 128.
uint32_t Half(uint32_t rgb) { return rgb >> 1 & 0x7F7F7F; }
uint32_t Quarter(uint32_t rgb) { return rgb >> 2 & 0x3F3F3F; }

// Each entry takes three successive components, red first, so entry 255 reads bytes 765 to 767.
// The mask wraps larger entries and keeps the index inside the array.
uint32_t DacRgb(const InspectorSnapshot& s, unsigned entry) {
  const uint8_t* c = &s.dac[3 * (entry & 0xFF)];
  return static_cast<uint32_t>(DacComponentTo8Bit(c[0])) << 16 | static_cast<uint32_t>(DacComponentTo8Bit(c[1])) << 8 |
         DacComponentTo8Bit(c[2]);
}

// Holds a reference, so the picture must outlive the canvas, and its pixels must already be sized
// to width times height.
struct Canvas {
  RgbPicture& picture;
  void Set(int x, int y, uint32_t rgb) {
    // Everything drawn ends up here, so this one test clips fills and glyphs at all four sides.
    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) picture.pixels[static_cast<size_t>(y) * picture.width + x] = rgb;
  }
  void Fill(int x, int y, int w, int h, uint32_t rgb) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Set(x + i, y + j, rgb);
  }
  // 8x8 glyphs of codes 0-127.
  void Text(int x, int y, const std::string& text, uint32_t rgb) {
    for (const char c : text) {
      // Eight bytes make a glyph, one per row from the top. Codes from 128 up wrap onto the low
      // half: C1h draws the glyph of 41h.
      const unsigned char* glyph = Font8x8Data + (static_cast<unsigned char>(c) & 0x7F) * 8;
      // The highest bit of a row byte is its leftmost pixel. Clear bits are left alone, so text
      // lies over whatever is behind it.
      for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
          if (glyph[r] & (0x80 >> b)) Set(x + b, y + r, rgb);
      x += 8;
    }
  }
};

// Longer results are cut to 95 characters and still terminated, so a long scene name cannot
// overrun the buffer. The values go through C varargs, so strings have to be passed as c_str().
std::string Format(const char* format, auto... values) {
  char line[96];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// The memory view: each byte in its colour, and the bytes on the edge of the scanned window
// (those with a neighbour in the view that is not in the same part of it) in the outline's.
void DrawMemory(Canvas& canvas, const InspectorSnapshot& s, const InspectorLayout& layout,
                const InspectorViewOptions& options) {
  // The DAC is converted once here rather than for each of the 262144 bytes drawn below.
  uint32_t colours[256];
  for (unsigned entry = 0; entry < 256; ++entry) colours[entry] = DacRgb(s, entry);
  constexpr uint32_t kRow = InspectorLayout::kRowBytes;
  // An offset past the end counts as different, which closes the outline at the bottom of memory.
  // The callers below test the first row and column before they subtract, so the unsigned offset
  // does not wrap.
  const auto differs = [&](uint32_t offset, uint8_t part) { return offset >= 65536 || s.scanned[offset] != part; };
  for (uint32_t offset = 0; offset < 65536; ++offset) {
    const uint8_t part = s.scanned[offset];
    const bool scanned = part != kNotScanned;
    const uint32_t column = offset % kRow;
    // Offsets one row apart are vertical neighbours in both arrangements, so this edge holds for
    // all four planes of the offset.
    const bool edgeAboveOrBelow = scanned && (offset < kRow || differs(offset - kRow, part) || differs(offset + kRow, part));
    const bool edgeLeft = scanned && (column == 0 || differs(offset - 1, part));
    const bool edgeRight = scanned && (column == kRow - 1 || differs(offset + 1, part));
    // For a byte that was not scanned this value goes unused, since its edge flags are all false.
    const uint32_t outline = part == kScannedAbove ? kInspectorWindowOutline : kInspectorSplitOutline;
    const uint32_t lanes = s.written.empty() ? 0 : s.written[offset];
    const uint32_t bytes = s.planes[offset];
    for (unsigned plane = 0; plane < 4; ++plane) {
      const ViewPoint p = InspectorMemoryPixel(layout, options, plane, offset);
      // Side by side, each plane's byte has its own left and right neighbours; interleaved,
      // planes 0 and 3 border the offsets before and after.
      const bool left = options.planesSideBySide || plane == 0 ? edgeLeft : false;
      const bool right = options.planesSideBySide || plane == 3 ? edgeRight : false;
      const bool written = (lanes >> 8 * plane & 0xFF) != 0;
      // The outline wins over the write mark: a written byte on the edge of the window shows only
      // the outline colour.
      canvas.Set(p.x, p.y, edgeAboveOrBelow || left || right ? outline
                                                              : InspectorByteColour(colours[bytes >> 8 * plane & 0xFF], scanned, written));
    }
  }
}

void DrawBeam(Canvas& canvas, const InspectorSnapshot& s, const InspectorLayout& layout) {
  const VgaRegistersView& r = s.registers;
  // Without recorded activity the strip still shows the frame's lines, counted from vTotal and
  // without marks. The cap keeps it no taller than the memory view.
  const int lines = static_cast<int>(std::min<size_t>(s.beam.empty() ? r.vTotal : s.beam.size(), InspectorLayout::kMemoryRows));
  for (int line = 0; line < lines; ++line) {
    const int y = layout.beamY + line;
    // The whole row is painted first and the marks go over it. A mark is 4 pixels wide in a column
    // of 5, so one pixel of the row's colour parts it from the next.
    canvas.Fill(layout.beamX, y, 4 * InspectorLayout::kBeamColumn, 1,
                static_cast<unsigned>(line) < r.vDisplay ? kDisplayedLine : kBlankLine);
    const uint8_t marks = s.beam.empty() ? 0 : s.beam[static_cast<size_t>(line)];
    for (int bit = 0; bit < 4; ++bit) {
      if (marks & (1 << bit)) canvas.Fill(layout.beamX + bit * InspectorLayout::kBeamColumn, y, 4, 1, kInspectorBeamColours[bit]);
    }
  }
  // Ticks left of the strip: the line compare and the retrace start.
  if (s.lineCompare < lines) canvas.Fill(layout.beamX - 4, layout.beamY + s.lineCompare, 3, 1, kInspectorSplitOutline);
  // Drawn last, so it covers the line compare tick when both fall on the same line. A position
  // past the last line gets no tick.
  if (static_cast<int>(r.vRetraceStart) < lines) canvas.Fill(layout.beamX - 4, layout.beamY + static_cast<int>(r.vRetraceStart), 3, 1, kTick);
}

// A marked entry first gets a 14x14 square, then its 12x12 swatch on top, which leaves a frame one
// pixel wide. With a pitch of 14 neighbouring frames touch but do not overlap. Hovering takes
// precedence over the changed mark, and -1 matches no entry.
void DrawDac(Canvas& canvas, const InspectorSnapshot& s, const InspectorLayout& layout, int hovered) {
  for (unsigned entry = 0; entry < 256; ++entry) {
    const ViewPoint p = InspectorSwatchPixel(layout, entry);
    if (s.dacChanged[entry] || static_cast<int>(entry) == hovered) {
      canvas.Fill(p.x - 1, p.y - 1, InspectorLayout::kSwatch + 2, InspectorLayout::kSwatch + 2,
                  static_cast<int>(entry) == hovered ? kInspectorWindowOutline : kInspectorDacChanged);
    }
    canvas.Fill(p.x, p.y, InspectorLayout::kSwatch, InspectorLayout::kSwatch, DacRgb(s, entry));
  }
}

unsigned CountWritten(const InspectorSnapshot& s) {
  unsigned bytes = 0;
  // Relies on a written byte's lane being all ones: 00FF00FFh has 16 bits set and counts as 2
  // bytes.
  for (const uint32_t lanes : s.written) bytes += static_cast<unsigned>(std::popcount(lanes)) / 8;
  return bytes;
}

// Builds the text from top to bottom, one string per row; empty strings are kept as spacers.
// InspectorView cuts each row to kTextColumns.
std::vector<std::string> RegisterLines(const InspectorSnapshot& s, const InspectorViewOptions& options) {
  const VgaRegistersView& r = s.registers;
  std::vector<std::string> lines;
  lines.push_back(Format("frame %llu", static_cast<unsigned long long>(s.frame)));
  lines.push_back(Format("time %.6f s", static_cast<double>(s.timeNs) / 1e9));
  lines.push_back(Format("scene %s #%u", s.scene.c_str(), s.sceneIteration));
  lines.push_back("");
  lines.push_back(Format("mode %s %s", s.mode.c_str(), r.text ? "text" : r.chained ? "chain-4" : "unchained"));
  lines.push_back(Format("double scan %s", r.doubleScan ? "on" : "off"));
  lines.push_back(Format("max scan line %02Xh", r.maxScanLine));
  lines.push_back(Format("scanned from %04Xh", s.scannedStart));
  lines.push_back(Format("start register %04Xh", r.startAddress));
  lines.push_back(Format("offset %02Xh (pitch %u)", r.offset, r.rowPitch << r.addressShift));
  lines.push_back(Format("line compare %u", s.lineCompare));
  lines.push_back(Format("map mask %X  read map %u", r.mapMask, r.readMap));
  lines.push_back(Format("write mode %u", r.writeMode));
  lines.push_back(Format("border colour %u", r.border));
  lines.push_back(Format("memory mode %02Xh misc %02Xh", r.memoryMode, r.miscOutput));
  lines.push_back(Format("lines %u shown %u", r.vTotal, r.vDisplay));
  lines.push_back(Format("retrace from line %u", r.vRetraceStart));
  // For example, 800 dots at 25175000 Hz take 31.78 us, and 449 such lines give 70.09 Hz. The max
  // keeps a vTotal of 0 from zeroing the divisor.
  lines.push_back(Format("line %.2f us, %.2f Hz", static_cast<double>(r.lineDots) * 1e6 / static_cast<double>(r.dotClockHz),
                         static_cast<double>(r.dotClockHz) / static_cast<double>(r.lineDots * std::max(1u, r.vTotal))));
  std::string keys = "keys";
  // Each key adds 5 characters to the 4 of "keys", so the row ends at 24 characters with the four
  // oldest keys; a fifth would need 29.
  for (size_t i = 0; i < s.keys.size() && keys.size() + 5 <= kTextColumns; ++i) keys += Format(" %04X", s.keys[i]);
  if (s.keys.empty()) keys += " none";
  lines.push_back(keys);
  lines.push_back("");
  // An empty vector means nothing was recorded; one that is present but all zero is reported as 0
  // bytes written.
  if (s.written.empty()) {
    lines.push_back("activity not recorded");
  } else {
    lines.push_back("in the last frame:");
    lines.push_back(Format(" %u bytes written", CountWritten(s)));
    // Counts flags equal to 1, whereas DrawDac frames any nonzero flag, so the two agree for flags
    // of 0 and 1.
    lines.push_back(Format(" %d DAC entries changed", static_cast<int>(std::count(s.dacChanged.begin(), s.dacChanged.end(), 1))));
  }
  lines.push_back("");
  // The range test guards the index into dac. When this row is present the legend starts one row
  // lower.
  if (options.hoveredDacEntry >= 0 && options.hoveredDacEntry < 256) {
    const uint8_t* c = &s.dac[3 * static_cast<size_t>(options.hoveredDacEntry)];
    lines.push_back(Format("DAC %d: R %u G %u B %u", options.hoveredDacEntry, c[0], c[1], c[2]));
  }
  return lines;
}

// The names are indexed by BeamMark bit, so their order has to match kInspectorBeamColours. The
// legend takes eight rows: the heading, four marks and three memory view colours.
void DrawLegend(Canvas& canvas, int x, int y) {
  static constexpr const char* kNames[4] = {"video memory write", "DAC write", "CRTC write", "status wait"};
  canvas.Text(x, y, "beam strip, per scan line:", kHeading);
  for (int bit = 0; bit < 4; ++bit) {
    const int row = y + (bit + 1) * kLineHeight;
    canvas.Fill(x, row, 8, 8, kInspectorBeamColours[bit]);
    canvas.Text(x + 12, row, kNames[bit], kText);
  }
  const int row = y + 5 * kLineHeight;
  canvas.Fill(x, row, 8, 8, kInspectorWindowOutline);
  canvas.Text(x + 12, row, "scanned window", kText);
  canvas.Fill(x, row + kLineHeight, 8, 8, kInspectorSplitOutline);
  canvas.Text(x + 12, row + kLineHeight, "below line compare", kText);
  canvas.Fill(x, row + 2 * kLineHeight, 8, 8, kInspectorWriteMark);
  canvas.Text(x + 12, row + 2 * kLineHeight, "written this frame", kText);
}

}  // namespace

InspectorLayout InspectorLayoutFor(const InspectorViewOptions& options) {
  InspectorLayout l;
  l.memoryWidth = options.planesSideBySide ? 4 * InspectorLayout::kRowBytes + 3 * InspectorLayout::kPlaneGap : 320;
  // The wider arrangement, 332 pixels, places everything to the right in both modes, so switching
  // planesSideBySide moves neither the beam strip nor the DAC. That gives beamX 356, dacX 392 and
  // a picture of 624 by 848.
  const int widest = 4 * InspectorLayout::kRowBytes + 3 * InspectorLayout::kPlaneGap;
  l.beamX = l.memoryX + widest + 2 * kMargin;
  l.dacX = l.beamX + 4 * InspectorLayout::kBeamColumn + 2 * kMargin;
  l.textX = l.dacX;
  l.textY = l.dacY + 16 * InspectorLayout::kSwatchPitch + kMargin;
  l.width = l.dacX + 16 * InspectorLayout::kSwatchPitch + kMargin;
  l.height = l.memoryY + InspectorLayout::kMemoryRows + kMargin;
  return l;
}

// Plane 2, offset 85 is column 5 of row 1. Interleaved it lands at x 8 + 4 * 5 + 2 = 30, side by
// side at 8 + 2 * 84 + 5 = 181, and at y 21 in both.
ViewPoint InspectorMemoryPixel(const InspectorLayout& layout, const InspectorViewOptions& options, unsigned plane,
                               uint32_t offset) {
  const int column = static_cast<int>(offset % InspectorLayout::kRowBytes);
  const int row = static_cast<int>(offset / InspectorLayout::kRowBytes);
  const int p = static_cast<int>(plane & 3);
  const int x = options.planesSideBySide ? p * (InspectorLayout::kRowBytes + InspectorLayout::kPlaneGap) + column
                                         : 4 * column + p;
  return {layout.memoryX + x, layout.memoryY + row};
}

ViewPoint InspectorSwatchPixel(const InspectorLayout& layout, unsigned entry) {
  // The extra pixel leaves room for the frame DrawDac puts around a swatch. Entry 37 is column 5,
  // row 2, so it starts 71 pixels right of dacX and 29 below dacY.
  return {layout.dacX + 1 + static_cast<int>(entry % 16) * InspectorLayout::kSwatchPitch,
          layout.dacY + 1 + static_cast<int>(entry / 16) * InspectorLayout::kSwatchPitch};
}

std::optional<unsigned> InspectorDacEntryAt(const InspectorLayout& layout, int x, int y) {
  const int dx = x - layout.dacX - 1;
  const int dy = y - layout.dacY - 1;
  // Has to come before the divisions: they round toward zero, so a point 5 pixels left of the grid
  // would otherwise pass as column 0.
  if (dx < 0 || dy < 0) return std::nullopt;
  const int column = dx / InspectorLayout::kSwatchPitch;
  const int row = dy / InspectorLayout::kSwatchPitch;
  if (column >= 16 || row >= 16) return std::nullopt;
  // Points in the gap between swatches belong to no entry: a dx of 82 is column 5 with remainder
  // 12, just past the swatch.
  if (dx % InspectorLayout::kSwatchPitch >= InspectorLayout::kSwatch || dy % InspectorLayout::kSwatchPitch >= InspectorLayout::kSwatch) return std::nullopt;
  return static_cast<unsigned>(row * 16 + column);
}

uint32_t InspectorByteColour(uint32_t rgb, bool scanned, bool written) {
  const uint32_t shown = scanned ? rgb : Half(rgb);
  // Quartering before adding keeps each channel at 252 or less, so none carries into the next.
  // Scanned white that was written becomes BDBDBDh + 3F003Fh = FCBDFCh.
  return written ? 3 * Quarter(shown) + Quarter(kInspectorWriteMark) : shown;
}

RgbPicture InspectorView(const InspectorSnapshot& snapshot, const InspectorViewOptions& options) {
  const InspectorLayout layout = InspectorLayoutFor(options);
  RgbPicture picture;
  picture.width = layout.width;
  picture.height = layout.height;
  // The pixels must exist before anything is drawn, since Canvas only writes into them.
  picture.pixels.assign(static_cast<size_t>(layout.width) * layout.height, kBackground);
  Canvas canvas{picture};
  canvas.Text(layout.memoryX, 6, options.planesSideBySide ? "planes 0 1 2 3, 80 bytes a row" : "video memory as 320-wide unchained", kHeading);
  canvas.Text(layout.beamX - 4, 6, "beam", kHeading);
  canvas.Text(layout.dacX, 6, "DAC", kHeading);
  DrawMemory(canvas, snapshot, layout, options);
  DrawBeam(canvas, snapshot, layout);
  DrawDac(canvas, snapshot, layout, options.hoveredDacEntry);
  int y = layout.textY;
  for (const std::string& line : RegisterLines(snapshot, options)) {
    // Cutting the row here keeps long names inside the text column.
    canvas.Text(layout.textX, y, line.substr(0, kTextColumns), kText);
    y += kLineHeight;
  }
  // y has moved past the last text row, so the legend follows however many rows there were.
  DrawLegend(canvas, layout.textX, y);
  return picture;
}
