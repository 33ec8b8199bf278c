#include "platform/renderer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/attribute_controller.h"
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/display_timing.h"
#include "platform/video_memory.h"

uint64_t RendererLineEndNs = UINT64_MAX;

namespace {

// Room for the largest raster the registers can describe: 260 characters of 9 dots,
// 1025 lines.
constexpr int kStride = 2344;
constexpr int kMaxLines = 1032;

struct ScanState {
  bool pixels = true;
  bool rgb = false;
  uint64_t nextLine = 0;
  uint16_t latchedStart = 0;
  uint32_t rowStart = 0;  // CRTC memory address counter at the start of the row
  unsigned rowScan = 0;   // scan line within the character row
  bool secondScan = false;
  uint64_t frames = 0;    // for the blink counters
  std::vector<uint8_t> raster;
  std::vector<uint32_t> rasterRgb;
  std::vector<uint8_t> image;
};
ScanState scan;

bool InCycle(unsigned x, unsigned start, unsigned end, unsigned total) {
  return (x + total - start) % total < (end + total - start) % total;
}

// Raster row of a frame line, or -1 while the line is blanked.
int RasterRow(unsigned line) {
  const DisplayTiming& t = Timing;
  if (InCycle(line, t.vBlankStart, t.vBlankEnd, t.vTotal)) return -1;
  return static_cast<int>((line + t.vTotal - t.vBlankEnd) % t.vTotal);
}

unsigned VisibleChars() {
  const DisplayTiming& t = Timing;
  return t.hTotal - (t.hBlankEnd + t.hTotal - t.hBlankStart) % t.hTotal;
}

unsigned PixelsPerChar() { return AttributeGraphics() && Attribute256Colour() ? Timing.charDots / 2 : Timing.charDots; }

uint16_t ScanAddress(uint32_t counter) {
  if (Crtc.regs[0x14] & 0x40) return static_cast<uint16_t>(counter << 2 | (counter >> 14 & 3));
  if (!(Crtc.regs[0x17] & 0x40)) {
    const unsigned wrapBit = (Crtc.regs[0x17] & 0x20) ? 15 : 13;
    return static_cast<uint16_t>(counter << 1 | (counter >> wrapBit & 1));
  }
  return static_cast<uint16_t>(counter);
}

uint8_t* DrawGraphicsChar(uint8_t* out, uint32_t counter, unsigned pixels) {
  const uint16_t a = ScanAddress(counter);
  for (unsigned p = 0; p < pixels; ++p) *out++ = VideoPlanes[p & 3][a];
  return out;
}

uint8_t* DrawTextChar(uint8_t* out, uint32_t counter, unsigned dots) {
  const uint16_t a = ScanAddress(counter);
  const uint8_t code = VideoPlanes[0][a];
  const uint8_t attr = VideoPlanes[1][a];
  unsigned glyph = VideoPlanes[2][code * 32u + scan.rowScan];
  unsigned fg = attr & 0x0F;
  const unsigned bg = AttributeBlink() ? (attr >> 4) & 0x07 : attr >> 4;
  // Character blink runs at 1/32 of the frame rate, the cursor at 1/16.
  if (AttributeBlink() && (attr & 0x80) && (scan.frames & 16)) fg = bg;
  const unsigned cursorStart = Crtc.regs[0x0A] & 0x1F;
  const unsigned cursorEnd = Crtc.regs[0x0B] & 0x1F;
  if ((counter & 0xFFFF) == CrtcCursorLocation() && !(Crtc.regs[0x0A] & 0x20) && !(scan.frames & 8) &&
      scan.rowScan >= cursorStart && scan.rowScan <= cursorEnd) {
    glyph = 0xFF;
    fg = attr & 0x0F;
  }
  const uint8_t fgIndex = AttributeTextColourIndex(fg);
  const uint8_t bgIndex = AttributeTextColourIndex(bg);
  for (unsigned b = 0; b < 8 && b < dots; ++b) *out++ = (glyph & (0x80 >> b)) ? fgIndex : bgIndex;
  if (dots == 9) {
    const bool repeat = AttributeLineGraphics() && code >= 0xC0 && code <= 0xDF;
    *out++ = (repeat && (glyph & 1)) ? fgIndex : bgIndex;
  }
  return out;
}

void DrawLine(unsigned line, int row) {
  const DisplayTiming& t = Timing;
  const unsigned pixelsPerChar = PixelsPerChar();
  const unsigned chars = VisibleChars();
  const bool text = !AttributeGraphics();
  const bool activeLine = line < t.vDisplay && AttributeDisplayEnabled();
  const uint8_t border = AttributeOverscan();
  uint8_t* start = scan.raster.data() + static_cast<size_t>(row) * kStride;
  uint8_t* out = start;
  for (unsigned k = 0; k < chars && (out - start) + pixelsPerChar <= kStride; ++k) {
    const unsigned c = (t.hBlankEnd + k) % t.hTotal;
    if (activeLine && c < t.hDisplay) {
      out = text ? DrawTextChar(out, scan.rowStart + c, pixelsPerChar) : DrawGraphicsChar(out, scan.rowStart + c, pixelsPerChar);
    } else {
      out = std::fill_n(out, pixelsPerChar, border);
    }
  }
  if (scan.rgb) {
    uint32_t* rgb = scan.rasterRgb.data() + static_cast<size_t>(row) * kStride;
    for (const uint8_t* p = start; p < out; ++p) *rgb++ = Dac.rgb[*p];
  }
}

void AdvanceRow(unsigned line) {
  if (line == CrtcLineCompare()) {  // split screen: the lines below show memory from offset 0
    scan.rowStart = 0;
    scan.rowScan = 0;
    scan.secondScan = false;
    return;
  }
  if (Crtc.regs[0x09] & 0x80) {
    scan.secondScan = !scan.secondScan;
    if (scan.secondScan) return;
  }
  if (scan.rowScan >= (Crtc.regs[0x09] & 0x1Fu)) {
    scan.rowScan = 0;
    scan.rowStart += Crtc.regs[0x13] * 2u;
  } else {
    ++scan.rowScan;
  }
}

void ScanLine(unsigned line) {
  if (line == 0) {
    scan.rowStart = scan.latchedStart;
    scan.rowScan = 0;
    scan.secondScan = false;
  }
  const int row = RasterRow(line);
  if (row >= 0 && row < kMaxLines) DrawLine(line, row);
  AdvanceRow(line);
}

void FillImage(Frame& frame) {
  const DisplayTiming& t = Timing;
  const bool text = !AttributeGraphics();
  const unsigned scansPerLine = (Crtc.regs[0x09] & 0x80) ? 2 : 1;
  const unsigned linesPerRow = text ? scansPerLine : scansPerLine * ((Crtc.regs[0x09] & 0x1Fu) + 1);
  const unsigned width = t.hDisplay * PixelsPerChar();
  const unsigned height = t.vDisplay / linesPerRow;
  frame.imageWidth = static_cast<int>(std::min<unsigned>(width, kStride));
  frame.imageHeight = static_cast<int>(std::min<unsigned>(height, kMaxLines));
  frame.mode = std::to_string(width) + "x" + std::to_string(height);
  frame.activeX = static_cast<int>((t.hTotal - t.hBlankEnd) % t.hTotal * PixelsPerChar());
  frame.activeY = RasterRow(0) < 0 ? 0 : RasterRow(0);
  frame.activeWidth = frame.imageWidth;
  frame.activeHeight = static_cast<int>(t.vDisplay);
  if (!scan.pixels) {
    frame.image = nullptr;
    return;
  }
  uint8_t* out = scan.image.data();
  for (int y = 0; y < frame.imageHeight; ++y) {
    const int row = RasterRow(static_cast<unsigned>(y) * linesPerRow);
    const int x0 = frame.activeX;
    for (int x = 0; x < frame.imageWidth; ++x) {
      const bool inside = row >= 0 && row < kMaxLines && x0 + x < kStride;
      *out++ = inside ? scan.raster[static_cast<size_t>(row) * kStride + x0 + x] : 0;
    }
  }
  frame.image = scan.image.data();
}

}  // namespace

void RendererReset(bool pixels, bool rgb) {
  scan = ScanState{};
  scan.pixels = pixels;
  scan.rgb = rgb && pixels;
  if (pixels) {
    scan.raster.assign(static_cast<size_t>(kStride) * kMaxLines, 0);
    scan.image.assign(static_cast<size_t>(kStride) * kMaxLines, 0);
  }
  if (scan.rgb) scan.rasterRgb.assign(static_cast<size_t>(kStride) * kMaxLines, 0);
  scan.nextLine = TimingLineAt(VirtualNowNs);
  RendererLineEndNs = TimingLineStartNs(scan.nextLine + 1);
}

void RendererRenderTo(uint64_t ns) {
  const uint64_t current = TimingLineAt(ns);
  if (scan.pixels) {
    for (; scan.nextLine < current; ++scan.nextLine) ScanLine(TimingFrameLine(scan.nextLine));
  } else {
    scan.nextLine = std::max(scan.nextLine, current);
  }
  RendererLineEndNs = TimingLineStartNs(scan.nextLine + 1);
}

void RendererRetimed(uint64_t line) {
  scan.nextLine = line;
  RendererLineEndNs = TimingLineStartNs(line + 1);
}

void RendererFinishFrame(Frame& frame) {
  const DisplayTiming& t = Timing;
  frame.rasterWidth = static_cast<int>(std::min<unsigned>(VisibleChars() * PixelsPerChar(), kStride));
  frame.rasterHeight = static_cast<int>(std::min<unsigned>(t.vTotal - (t.vBlankEnd + t.vTotal - t.vBlankStart) % t.vTotal, kMaxLines));
  frame.rasterStride = kStride;
  frame.dotsPerPixel = static_cast<int>(t.charDots / PixelsPerChar());
  frame.startAddress = scan.latchedStart;
  frame.lineCompare = static_cast<uint16_t>(CrtcLineCompare());
  frame.raster = scan.pixels ? scan.raster.data() : nullptr;
  frame.rasterRgb = scan.rgb ? scan.rasterRgb.data() : nullptr;
  FillImage(frame);
  ++scan.frames;
  scan.latchedStart = CrtcStartAddress();
}

uint16_t RendererLatchedStart() { return scan.latchedStart; }
