#include "platform/renderer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/attribute_controller.h"
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/display_timing.h"
#include "platform/scan_address.h"
#include "platform/video_memory.h"

uint64_t RendererLineEndNs = UINT64_MAX;
RendererChangeState RendererChange;

namespace {

// Room for the largest raster the registers can describe: 260 characters of 9 dots,
// 1025 lines.
constexpr int kStride = 2344;
constexpr int kMaxLines = 1032;

// What a drawn line was drawn from.
struct LineInputs {
  uint64_t catchUp = UINT64_MAX;  // the catch-up that drew it
  uint64_t setup = UINT64_MAX;    // the line setup it was drawn with
  int row = -2;
  uint32_t rowStart = 0;
  bool active = false;
  // The row below first's, scanning the same memory the same way: it shows what first does
  // unless the memory changed in between.
  bool RescanOf(const LineInputs& first) const {
    return setup == first.setup && row == first.row + 1 && rowStart == first.rowStart && active == first.active;
  }
  // Drawn in the same catch-up too: nothing changed in between.
  bool RepeatOf(const LineInputs& first) const { return catchUp == first.catchUp && RescanOf(first); }
};

// A raster line's changes, kept so that a line that shows the same as the line above can be
// stored without comparing it with what it showed before.
struct LineHistory {
  static constexpr uint64_t kNone = UINT64_MAX;
  uint64_t version = 0;       // counts the changes to the line's pixels
  Frame::Columns lastChange;  // the pixels the last change touched, in a line changeWidth wide
  unsigned changeWidth = 0;
  uint64_t copyOf = kNone;    // the version of the line above that this line's first copyWidth pixels show
  unsigned copyWidth = 0;
};

struct ScanState {
  bool pixels = true;
  bool colours = false;   // the host needs each line's colours
  uint64_t nextLine = 0;
  unsigned nextFrameLine = 0;  // nextLine within its frame
  bool setupValid = false;     // lineSetup holds what the registers say now
  uint16_t latchedStart = 0;
  uint32_t rowStart = 0;  // CRTC memory address counter at the start of the row
  unsigned rowScan = 0;   // scan line within the character row
  bool secondScan = false;
  uint64_t frames = 0;    // for the blink counters
  // A frame whose inputs did not change since the last one is the same picture: its lines
  // are kept instead of drawn again.
  bool changed = true;    // a register that affects the picture changed during this frame
  bool coloursChanged = false;        // the DAC changed during this frame
  bool coloursChangedBefore = false;  // or during the one before
  bool drewAny = false;
  bool imageCurrent = false;  // image holds the last frame's picture
  uint32_t frameKey = 0;  // start address and blink phase the frame is scanned with
  uint64_t catchUps = 0;
  uint64_t setups = 0;
  LineInputs lastDrawn;
  std::vector<uint8_t> raster;
  // Raster rows lie stride pixels apart: as wide as the widest raster drawn lately (a
  // narrower one for some frames brings them together; kStride is the most the registers
  // describe).
  unsigned stride = 0;
  unsigned narrowFrames = 0;  // frames in a row narrower than the stride
  // The DAC states lines were drawn with, 256 colours each, and which one each raster line
  // was drawn with. A new state is taken when a line is drawn after the DAC changed.
  std::vector<uint32_t> palettes;
  std::vector<uint16_t> linePalettes;
  bool newColours = false;  // the DAC changed since the last state was taken
  uint64_t paletteFrame = 0;  // the frame the palettes were gathered in
  // For the same hosts: per raster line, the frame in which its indices last changed, the
  // frame of the change before, the pixels the last frame's changes touched, whether it was
  // drawn as a copy of the line above, and a line drawn aside to be compared with the one in
  // the raster.
  std::vector<uint64_t> lineChangedIn;
  std::vector<uint64_t> lineChangedBefore;
  std::vector<Frame::Columns> lineChangedColumns;
  std::vector<uint8_t> lineCopiesAbove;
  // The narrowest line drawn as a copy in this frame, and the raster's size at the end of
  // the frame before: every line still marked as a copy then was at least that wide.
  unsigned narrowestCopy = UINT_MAX;
  unsigned markedWidth = 0;
  unsigned markedHeight = 0;
  std::vector<LineHistory> lineHistory;
  std::vector<uint8_t> lineDrawn;
  uint64_t frameNumber = 0;  // of the frame being scanned
  std::vector<uint8_t> image;
};
ScanState scan;

// x modulo total; a division only where x is twice total or more, which a counter
// position that stays below total never is.
inline unsigned Wrap(unsigned x, unsigned total) {
  if (x < total) return x;
  return x < 2 * total ? x - total : x % total;
}

// Which raster row each frame line is: the rows start where vertical blanking ends.
struct RowMap {
  unsigned total;
  unsigned blankStart;
  unsigned blankLines;
  unsigned blankEnd;
  static RowMap Now() {
    const DisplayTiming& t = Timing;
    return {t.vTotal, t.vBlankStart, Wrap(t.vBlankEnd + t.vTotal - t.vBlankStart, t.vTotal), t.vBlankEnd};
  }
  // The raster row of a frame line, or -1 while the line is blanked.
  int Row(unsigned line) const {
    if (Wrap(line + total - blankStart, total) < blankLines) return -1;
    return static_cast<int>(Wrap(line + total - blankEnd, total));
  }
};

int RasterRow(unsigned line) { return RowMap::Now().Row(line); }

unsigned VisibleChars() {
  const DisplayTiming& t = Timing;
  return t.hTotal - (t.hBlankEnd + t.hTotal - t.hBlankStart) % t.hTotal;
}

unsigned PixelsPerChar() { return AttributeGraphics() && Attribute256Colour() ? Timing.charDots / 2 : Timing.charDots; }


// What every line of one catch-up is drawn with: a register change catches up first, so
// none of it changes within one.
struct LineSetup {
  unsigned pixelsPerChar;
  unsigned chars;  // characters drawn per line, border included
  unsigned width;  // their pixels
  bool text;
  bool displayEnabled;
  uint8_t border;
  Addressing addressing;
  unsigned lineCompare;
  bool doubleScan;
  unsigned lastRowScan;
  uint32_t rowPitch;
  RowMap rows;
};

// Registers change only after a catch-up, which drops this (RendererPictureChanging).
LineSetup lineSetup;

LineSetup MakeLineSetup() {
  LineSetup s{};
  s.pixelsPerChar = PixelsPerChar();
  s.chars = std::min(VisibleChars(), kStride / std::max(1u, s.pixelsPerChar));
  s.width = s.chars * s.pixelsPerChar;
  s.text = !AttributeGraphics();
  s.displayEnabled = AttributeDisplayEnabled();
  s.border = AttributeOverscan();
  s.addressing = LineAddressing();
  s.lineCompare = CrtcLineCompare();
  s.doubleScan = (Crtc.regs[0x09] & 0x80) != 0;
  s.lastRowScan = Crtc.regs[0x09] & 0x1Fu;
  s.rowPitch = Crtc.regs[0x13] * 2u;
  s.rows = RowMap::Now();
  return s;
}

// What a text line needs that stays the same across its characters.
struct TextLine {
  uint8_t colours[16];
  unsigned blinkMask;   // attribute bits that take the background colour's place of bit 3
  bool blinkOff;        // blinking characters show their background now
  bool lineGraphics;
  bool cursorOn;        // this scan line is inside the visible cursor's lines
  uint16_t cursorAt;
};

TextLine MakeTextLine() {
  TextLine t{};
  for (unsigned c = 0; c < 16; ++c) t.colours[c] = AttributeTextColourIndex(c);
  t.blinkMask = AttributeBlink() ? 0x07 : 0x0F;
  // Character blink runs at 1/32 of the frame rate, the cursor at 1/16.
  t.blinkOff = AttributeBlink() && (scan.frames & 16);
  t.lineGraphics = AttributeLineGraphics();
  const unsigned cursorStart = Crtc.regs[0x0A] & 0x1F;
  const unsigned cursorEnd = Crtc.regs[0x0B] & 0x1F;
  t.cursorOn = !(Crtc.regs[0x0A] & 0x20) && !(scan.frames & 8) && scan.rowScan >= cursorStart && scan.rowScan <= cursorEnd;
  t.cursorAt = CrtcCursorLocation();
  return t;
}

uint8_t* DrawTextChar(uint8_t* out, const TextLine& line, const Addressing& addressing, uint32_t counter, unsigned dots) {
  const uint16_t a = ScanAddress(addressing, counter);
  const uint8_t code = VideoPlaneByte(0, a);
  const uint8_t attr = VideoPlaneByte(1, a);
  unsigned glyph = VideoPlaneByte(2, code * 32u + scan.rowScan);
  const uint8_t bg = line.colours[(attr >> 4) & line.blinkMask];
  uint8_t fg = line.colours[attr & 0x0F];
  if (line.blinkOff && (attr & 0x80)) fg = bg;
  if (line.cursorOn && static_cast<uint16_t>(counter) == line.cursorAt) {
    glyph = 0xFF;
    fg = line.colours[attr & 0x0F];
  }
  for (unsigned b = 0; b < 8; ++b) out[b] = (glyph & (0x80u >> b)) ? fg : bg;
  if (dots == 9) out[8] = (line.lineGraphics && code >= 0xC0 && code <= 0xDF && (glyph & 1)) ? fg : bg;
  return out + dots;
}

void Shown(uint32_t low, uint32_t high) {
  RendererChangeState& c = RendererChange;
  c.shownLow = std::min(c.shownLow, low);
  c.shownHigh = std::max(c.shownHigh, high);
}

// The palette the DAC holds now. The first change in a frame starts the list again from the
// last state taken: every line scanned so far in this frame was scanned with it, and the
// lines still to come get theirs when they are scanned.
uint16_t CurrentPalette() {
  if (!scan.newColours) return static_cast<uint16_t>(scan.palettes.size() / 256 - 1);
  scan.newColours = false;
  // A frame whose retrace never comes keeps at most one state per line it can hold.
  if (scan.paletteFrame != scan.frames || scan.palettes.size() / 256 > kMaxLines) {
    scan.paletteFrame = scan.frames;
    std::copy(scan.palettes.end() - 256, scan.palettes.end(), scan.palettes.begin());
    scan.palettes.resize(256);
    std::fill(scan.linePalettes.begin(), scan.linePalettes.end(), 0);
  }
  if (!std::equal(Dac.rgb, Dac.rgb + 256, scan.palettes.end() - 256)) scan.palettes.insert(scan.palettes.end(), Dac.rgb, Dac.rgb + 256);
  return static_cast<uint16_t>(scan.palettes.size() / 256 - 1);
}

// A graphics character; low and high gather the plane offsets the line reads.
uint8_t* DrawGraphicsChar(uint8_t* out, const Addressing& addressing, uint32_t counter, unsigned pixels, uint32_t* low,
                          uint32_t* high) {
  const uint16_t a = ScanAddress(addressing, counter);
  *low = std::min<uint32_t>(*low, a);
  *high = std::max<uint32_t>(*high, a);
  if (pixels == 4) {  // the 256-colour modes: one pixel from each plane
    std::memcpy(out, &VideoMemory[a], 4);
    return out + 4;
  }
  for (unsigned p = 0; p < pixels; ++p) out[p] = VideoPlaneByte(p & 3, a);
  return out + pixels;
}

template <unsigned Shift, unsigned CarryBit>
uint8_t* DrawPixelRunAs(uint8_t* out, uint32_t counter, unsigned count, uint32_t* low, uint32_t* high) {
  const Addressing addressing{Shift, CarryBit};
  if (Shift == 0 && (counter & 0xFFFF) + count <= 65536) {  // byte addressing: consecutive words
    const uint32_t first = counter & 0xFFFF;
    std::memcpy(out, &VideoMemory[first], 4 * static_cast<size_t>(count));
    if (count > 0) {
      *low = std::min(*low, first);
      *high = std::max(*high, first + count - 1);
    }
    return out + 4 * static_cast<size_t>(count);
  }
  uint32_t lo = *low;
  uint32_t hi = *high;
  for (unsigned i = 0; i < count; ++i, out += 4) {
    const uint16_t a = ScanAddress(addressing, counter + i);
    lo = std::min<uint32_t>(lo, a);
    hi = std::max<uint32_t>(hi, a);
    std::memcpy(out, &VideoMemory[a], 4);
  }
  *low = lo;
  *high = hi;
  return out;
}

// count characters of 4 pixels, one from each plane, from the memory address counter on.
uint8_t* DrawPixelRun(uint8_t* out, const Addressing& addressing, uint32_t counter, unsigned count, uint32_t* low,
                      uint32_t* high) {
  if (addressing.shift == 2) return DrawPixelRunAs<2, 14>(out, counter, count, low, high);
  if (addressing.shift == 0) return DrawPixelRunAs<0, 16>(out, counter, count, low, high);
  if (addressing.carryBit == 15) return DrawPixelRunAs<1, 15>(out, counter, count, low, high);
  return DrawPixelRunAs<1, 13>(out, counter, count, low, high);
}

// Draws a frame line's pixels at start.
void DrawLine(const LineSetup& setup, unsigned line, uint8_t* start) {
  const DisplayTiming& t = Timing;
  const unsigned pixelsPerChar = setup.pixelsPerChar;
  const unsigned chars = setup.chars;
  const bool text = setup.text;
  const bool activeLine = line < t.vDisplay && setup.displayEnabled;
  const uint8_t border = setup.border;
  const Addressing& addressing = setup.addressing;
  const TextLine textLine = text && activeLine ? MakeTextLine() : TextLine{};
  if (text && activeLine) Shown(0, 0xFFFF);  // characters and the font: any offset may show
  uint8_t* out = start;
  unsigned c = t.hBlankEnd;
  uint32_t low = UINT32_MAX;
  uint32_t high = 0;
  for (unsigned k = 0; k < chars;) {
    unsigned count = 1;
    if (!activeLine || c >= t.hDisplay) {  // border up to the counter's wrap, or to the line's end
      count = activeLine ? std::min(t.hTotal - c, chars - k) : chars - k;
      out = std::fill_n(out, count * pixelsPerChar, border);
    } else if (!text && pixelsPerChar == 4) {  // the 256-colour modes: the run of active characters at once
      count = std::min(t.hDisplay - c, chars - k);
      out = DrawPixelRun(out, addressing, scan.rowStart + c, count, &low, &high);
    } else if (text) {
      out = DrawTextChar(out, textLine, addressing, scan.rowStart + c, pixelsPerChar);
    } else {
      out = DrawGraphicsChar(out, addressing, scan.rowStart + c, pixelsPerChar, &low, &high);
    }
    k += count;
    c = Wrap(c + count, t.hTotal);
  }
  if (low <= high) Shown(low, high);
}

void AdvanceRow(const LineSetup& setup, unsigned line) {
  if (line == setup.lineCompare) {  // split screen: the lines below show memory from offset 0
    scan.rowStart = 0;
    scan.rowScan = 0;
    scan.secondScan = false;
    return;
  }
  if (setup.doubleScan) {
    scan.secondScan = !scan.secondScan;
    if (scan.secondScan) return;
  }
  if (scan.rowScan >= setup.lastRowScan) {
    scan.rowScan = 0;
    scan.rowStart += setup.rowPitch;
  } else {
    ++scan.rowScan;
  }
}

// Rows stride apart from now on, each moved to its place: out to a wider stride the last
// row first, in to a narrower one the first row first, so that none is written over before it
// has moved. A wider row's new pixels are 0; a narrower one keeps the first stride pixels.
void Restride(unsigned stride) {
  const unsigned kept = std::min(stride, scan.stride);
  const auto move = [&](int row) {
    uint8_t* to = scan.raster.data() + static_cast<size_t>(row) * stride;
    std::memmove(to, scan.raster.data() + static_cast<size_t>(row) * scan.stride, kept);
    std::fill(to + kept, to + stride, 0);
  };
  if (stride > scan.stride) {
    for (int row = kMaxLines - 1; row >= 0; --row) move(row);
  } else {
    for (int row = 0; row < kMaxLines; ++row) move(row);
  }
  scan.stride = stride;
}

// Rows at least width apart.
void EnsureStride(unsigned width) {
  if (width > scan.stride) Restride(width);
}

// Rows as close together as the raster is wide, once it has been narrower than their stride
// for a number of frames: a frame's rows then lie one after another in fewer pages, as the
// hosts read them.
void FitStride(unsigned width) {
  constexpr unsigned kNarrowFrames = 8;
  if (width >= scan.stride) {
    scan.narrowFrames = 0;
    return;
  }
  if (++scan.narrowFrames < kNarrowFrames) return;
  Restride(width);
  scan.narrowFrames = 0;
}

// Of two byte rows of length n that differ: where they first differ, and one past where they
// last do, found eight bytes at a time (the lowest address is the lowest byte of a word here).
static_assert(std::endian::native == std::endian::little);
uint64_t Word(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

unsigned FirstDifference(const uint8_t* a, const uint8_t* b, unsigned n) {
  unsigned i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t differ = Word(a + i) ^ Word(b + i);
    if (differ != 0) return i + static_cast<unsigned>(std::countr_zero(differ)) / 8;
  }
  while (a[i] == b[i]) ++i;
  return i;
}

unsigned EndOfDifferences(const uint8_t* a, const uint8_t* b, unsigned n) {
  unsigned end = n;
  for (; end >= 8; end -= 8) {
    const uint64_t differ = Word(a + end - 8) ^ Word(b + end - 8);
    if (differ != 0) return end - static_cast<unsigned>(std::countl_zero(differ)) / 8;
  }
  while (a[end - 1] == b[end - 1]) --end;
  return end;
}

// Where a raster row drawn again differs from before: from the first pixel that differs to
// one past the last (none: all alike).
Frame::Columns Differences(const uint8_t* before, const uint8_t* now, unsigned width) {
  if (std::memcmp(before, now, width) == 0) return {};
  return {static_cast<uint16_t>(FirstDifference(before, now, width)),
          static_cast<uint16_t>(EndOfDifferences(before, now, width))};
}

// Where a row that shows what the row above does, drawn width pixels wide, differs from
// before, if its history tells: nowhere where it showed the row above as that is now, and
// where the row above changed last if it showed that row as it was before.
std::optional<Frame::Columns> DifferencesOfCopy(int row, unsigned width) {
  const LineHistory& line = scan.lineHistory[static_cast<size_t>(row)];
  const LineHistory& above = scan.lineHistory[static_cast<size_t>(row) - 1];
  if (line.copyOf == LineHistory::kNone || line.copyWidth != width) return std::nullopt;
  if (line.copyOf == above.version) return Frame::Columns{};
  if (line.copyOf + 1 == above.version && above.changeWidth == width) return above.lastChange;
  return std::nullopt;
}

// Notes a raster row's pixels touched (not empty) for the frame being scanned.
void NoteChangedColumns(int row, Frame::Columns touched, unsigned width) {
  const auto r = static_cast<size_t>(row);
  LineHistory& history = scan.lineHistory[r];
  ++history.version;
  history.lastChange = touched;
  history.changeWidth = width;
  Frame::Columns& columns = scan.lineChangedColumns[r];
  if (scan.lineChangedIn[r] == scan.frameNumber) {
    columns = columns.With(touched);
    return;
  }
  scan.lineChangedBefore[r] = scan.lineChangedIn[r];
  scan.lineChangedIn[r] = scan.frameNumber;
  columns = touched;
}

// Draws a raster row. Where the host wants to know whether its indices changed, the line
// is drawn aside and stored only where it differs.
void DrawRow(const LineSetup& setup, unsigned line, int row) {
  uint8_t* start = scan.raster.data() + static_cast<size_t>(row) * scan.stride;
  // A graphics line shows what the line above did when both scan the same memory: the
  // second scan of a double-scanned row, or the next scan line of a character row. Nothing
  // changed in between if both were drawn in one catch-up, or it would have ended it.
  const LineInputs inputs{scan.catchUps, scan.setups, row, scan.rowStart, line < Timing.vDisplay};
  const bool shortcut = ShortcutsAllowed && !setup.text;
  const bool repeat = shortcut && inputs.RepeatOf(scan.lastDrawn);
  const bool rescan = shortcut && inputs.RescanOf(scan.lastDrawn);
  scan.lastDrawn = inputs;
  const uint8_t* above = row > 0 ? start - scan.stride : nullptr;
  const uint8_t* drawn = repeat ? above : scan.lineDrawn.data();
  if (!scan.colours) {
    if (repeat) std::memcpy(start, drawn, setup.width);
    else DrawLine(setup, line, start);
    return;
  }
  if (!repeat) DrawLine(setup, line, scan.lineDrawn.data());
  // Drawn in a later catch-up, a rescan mostly shows the same all the same.
  const auto r = static_cast<size_t>(row);
  const bool copy = repeat || (rescan && scan.linePalettes[r] == scan.linePalettes[r - 1] &&
                               std::memcmp(drawn, above, setup.width) == 0);
  const std::optional<Frame::Columns> known = copy ? DifferencesOfCopy(row, setup.width) : std::nullopt;
  const Frame::Columns touched = known ? *known : Differences(start, drawn, setup.width);
  if (!touched.Empty()) {
    NoteChangedColumns(row, touched, setup.width);
    std::memcpy(start + touched.first, drawn + touched.first, touched.last - touched.first);
  }
  LineHistory& history = scan.lineHistory[r];
  history.copyOf = copy ? scan.lineHistory[r - 1].version : LineHistory::kNone;
  history.copyWidth = setup.width;
  scan.lineCopiesAbove[r] = copy ? 1 : 0;
  if (copy) scan.narrowestCopy = std::min(scan.narrowestCopy, setup.width);
}

// A frame line, with the DAC state palette for hosts that want colours.
void ScanLine(const LineSetup& setup, unsigned line, uint16_t palette) {
  if (line == 0) {
    scan.rowStart = scan.latchedStart;
    scan.rowScan = 0;
    scan.secondScan = false;
  }
  const int row = setup.rows.Row(line);
  if (row >= 0 && row < kMaxLines) {
    if (scan.colours) {
      const auto r = static_cast<size_t>(row);
      scan.linePalettes[r] = palette;
      // A line kept from the frame before keeps its mark as a copy of the line above only
      // while the two share colours.
      if (RendererChange.reuse && r > 0 && palette != scan.linePalettes[r - 1]) scan.lineCopiesAbove[r] = 0;
    }
    if (!RendererChange.reuse) {
      DrawRow(setup, line, row);
      scan.drewAny = true;
    }
  }
  AdvanceRow(setup, line);
}

// The frame's image, where wanted: kept from the frame before when no line was drawn since
// and that frame's image was made.
void FillImage(Frame& frame, bool wanted) {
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
  frame.image = scan.pixels && wanted ? scan.image.data() : nullptr;
  const bool current = scan.imageCurrent && !scan.drewAny;
  scan.imageCurrent = frame.image != nullptr;
  if (frame.image == nullptr || current) return;
  const int x0 = frame.activeX;
  const size_t inside = static_cast<size_t>(std::clamp(static_cast<int>(scan.stride) - x0, 0, frame.imageWidth));
  uint8_t* out = scan.image.data();
  for (int y = 0; y < frame.imageHeight; ++y, out += frame.imageWidth) {
    const int row = RasterRow(static_cast<unsigned>(y) * linesPerRow);
    const size_t copied = row >= 0 && row < kMaxLines ? inside : 0;
    if (copied > 0) std::memcpy(out, &scan.raster[static_cast<size_t>(row) * scan.stride + x0], copied);
    std::fill(out + copied, out + frame.imageWidth, 0);
  }
}

// A line drawn narrower than the frame's raster shows the line above only as far as it was
// drawn: past that, both keep what earlier frames drew there, which may differ. The lines
// need looking at only where this frame drew a narrower copy, or the raster grew past the
// size the marks kept from earlier frames were looked at for.
void ForgetNarrowCopies(unsigned width, unsigned height) {
  const bool needed = scan.narrowestCopy < width || width > scan.markedWidth || height > scan.markedHeight;
  scan.narrowestCopy = UINT_MAX;
  scan.markedWidth = width;
  scan.markedHeight = height;
  if (!needed) return;
  for (size_t r = 1; r < height; ++r) {
    if (scan.lineHistory[r].copyWidth < width) scan.lineCopiesAbove[r] = 0;
  }
}

uint32_t FrameKey() {
  const uint32_t blinkPhase = AttributeGraphics() ? 0 : static_cast<uint32_t>(scan.frames & 24);
  return static_cast<uint32_t>(scan.latchedStart) << 8 | blinkPhase;
}

}  // namespace

void RendererReset(bool pixels, bool colours) {
  scan = ScanState{};
  scan.pixels = pixels;
  scan.colours = colours && pixels;
  if (pixels) {
    scan.raster.assign(static_cast<size_t>(kStride) * kMaxLines, 0);
    scan.image.assign(static_cast<size_t>(kStride) * kMaxLines, 0);
  }
  if (scan.colours) {
    scan.palettes.assign(Dac.rgb, Dac.rgb + 256);
    scan.linePalettes.assign(kMaxLines, 0);
    scan.lineChangedIn.assign(kMaxLines, 0);
    scan.lineChangedBefore.assign(kMaxLines, 0);
    // Changes before the first frame are all of each line.
    scan.lineChangedColumns.assign(kMaxLines, Frame::Columns{0, static_cast<uint16_t>(kStride)});
    scan.lineCopiesAbove.assign(kMaxLines, 0);
    scan.lineHistory.assign(kMaxLines, LineHistory{});
    scan.lineDrawn.assign(kStride, 0);
  }
  RendererChange = RendererChangeState{};
  scan.nextLine = TimingLineAt(VirtualNowNs);
  scan.nextFrameLine = TimingFrameLine(scan.nextLine);
  RendererLineEndNs = pixels ? TimingLineStartNs(scan.nextLine + 1) : UINT64_MAX;
  VideoShortWayChanged();
}

void RendererRenderTo(uint64_t ns) {
  const uint64_t current = TimingLineAt(ns);
  if (!scan.pixels) return;
  ++scan.catchUps;
  if (scan.nextLine < current) {
    // Lines scanned in one catch-up share one DAC state, the one now: a change catches up first.
    const uint16_t palette = scan.colours ? CurrentPalette() : 0;
    if (!scan.setupValid) {
      lineSetup = MakeLineSetup();
      EnsureStride(lineSetup.width);
      scan.setupValid = true;
      ++scan.setups;
    }
    const LineSetup& setup = lineSetup;
    unsigned line = scan.nextFrameLine;
    for (; scan.nextLine < current; ++scan.nextLine) {
      ScanLine(setup, line, palette);
      if (++line == setup.rows.total) line = 0;
    }
    scan.nextFrameLine = line;
  }
  RendererLineEndNs = TimingLineStartNs(scan.nextLine + 1);
  VideoShortWayChanged();
}

void RendererPictureChanging() {
  scan.changed = true;
  scan.setupValid = false;
  RendererChange.reuse = false;
}

void RendererColoursChanging() {
  if (!ShortcutsAllowed) {
    RendererCatchUp();
  } else if (VirtualNowNs >= RendererLineEndNs) {
    RendererRenderTo(VirtualNowNs);
  }
  scan.coloursChanged = true;
  scan.newColours = true;
}

void RendererRetimed(uint64_t line) {
  scan.nextLine = line;
  scan.nextFrameLine = TimingFrameLine(line);
  scan.setupValid = false;
  if (scan.pixels) RendererLineEndNs = TimingLineStartNs(line + 1);
  VideoShortWayChanged();
}

void RendererFinishFrame(Frame& frame, bool image) {
  const DisplayTiming& t = Timing;
  frame.rasterWidth = static_cast<int>(std::min<unsigned>(VisibleChars() * PixelsPerChar(), kStride));
  frame.rasterHeight = static_cast<int>(std::min<unsigned>(t.vTotal - (t.vBlankEnd + t.vTotal - t.vBlankStart) % t.vTotal, kMaxLines));
  if (scan.pixels) {
    const unsigned width = static_cast<unsigned>(frame.rasterWidth);
    EnsureStride(width);
    FitStride(std::max(width, scan.setupValid ? lineSetup.width : 0u));
    if (scan.colours) ForgetNarrowCopies(width, static_cast<unsigned>(frame.rasterHeight));
  }
  frame.rasterStride = static_cast<int>(scan.stride);
  frame.startAddress = scan.latchedStart;
  frame.lineCompare = static_cast<uint16_t>(CrtcLineCompare());
  frame.raster = scan.pixels ? scan.raster.data() : nullptr;
  frame.palettes = scan.colours ? scan.palettes.data() : nullptr;
  frame.paletteCount = static_cast<int>(scan.palettes.size() / 256);
  frame.linePalettes = scan.colours ? scan.linePalettes.data() : nullptr;
  frame.lineChangedIn = scan.colours ? scan.lineChangedIn.data() : nullptr;
  frame.lineChangedBefore = scan.colours ? scan.lineChangedBefore.data() : nullptr;
  frame.lineChangedColumns = scan.colours ? scan.lineChangedColumns.data() : nullptr;
  frame.lineCopiesAbove = scan.colours ? scan.lineCopiesAbove.data() : nullptr;
  scan.frameNumber = frame.number + 1;
  FillImage(frame, image);
  frame.imageUnchanged = !scan.drewAny;
  // A DAC change shows on the lines after it and on the whole next frame.
  frame.unchanged = frame.imageUnchanged && !scan.coloursChanged && !scan.coloursChangedBefore;
  scan.coloursChangedBefore = scan.coloursChanged;
  ++scan.frames;
  scan.latchedStart = CrtcStartAddress();
  const uint32_t key = FrameKey();
  RendererChangeState& c = RendererChange;
  const bool wroteShown = c.writtenLow <= c.shownHigh && c.writtenHigh >= c.shownLow;
  c.reuse = ShortcutsAllowed && scan.pixels && !scan.changed && !wroteShown && key == scan.frameKey;
  if (!c.reuse) {
    c.shownLow = UINT32_MAX;
    c.shownHigh = 0;
  }
  c.writtenLow = UINT32_MAX;
  c.writtenHigh = 0;
  scan.frameKey = key;
  scan.changed = false;
  scan.coloursChanged = false;
  scan.drewAny = false;
}
