// The inspector's figures against what a known program did on the machine: a byte it wrote,
// a colour it set, the start address and split it chose, and a colour changed in mid-frame
// show where and when they happened, in the snapshot and at their places in the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/common/inspector_snapshot.h"
#include "host/common/inspector_view.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "mid_frame_colours.h"
#include "platform/inspection.h"
#include "platform/machine.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

namespace {

// Every frame's snapshot with activity recorded from power-on, and the frame lines the
// renderer's colours say the DAC changed on.
struct InspectingHost : MachineHost {
  // Recording goes off with the host, so that it does not run on into whatever test comes next.
  ~InspectingHost() override { InspectActivity(false); }
  void OnPowerOn() override { InspectActivity(true); }
  // Adds one entry to both vectors for each frame, so the same index means the same frame in
  // snapshots and in colourChangeLine.
  void OnFrame(const Frame& frame) override {
    snapshots.push_back(TakeInspectorSnapshot(frame));
    int firstChanged = -1;  // the first display line in other colours than the line above
    // Starts one line into the picture, since each line is compared with the one above. The result
    // counts from activeY, so it is at least 1, or -1 when the whole picture has one set of
    // colours.
    for (int y = frame.activeY + 1; y < frame.activeY + frame.activeHeight && firstChanged < 0; ++y) {
      if (frame.linePalettes[y] != frame.linePalettes[y - 1]) firstChanged = y - frame.activeY;
    }
    colourChangeLine.push_back(firstChanged);
  }
  bool WantsColours() const override { return true; }
  std::vector<InspectorSnapshot> snapshots;
  std::vector<int> colourChangeLine;
};

// Runs the program to its end with the host attached. The seed is reset each time so that two runs
// can be compared. A failed ASSERT leaves only this helper and not the test that called it, so the
// tests assert again on what they look for in the snapshots.
void Inspect(InspectingHost& host, void (*program)(), bool shortcuts) {
  MachineConfig config;
  config.host = &host;
  config.shortcuts = shortcuts;
  VideoStartup();
  RandomSeed = 0;
  ASSERT_EQ(RunProgram(config, program), 0);
}

// With rows of 80 bytes this is byte 34 of row 15 (15 * 80 + 34).
constexpr uint16_t kOffset = 1234;
constexpr unsigned kPlane = 2;
// Serves both as the byte written and as the DAC entry changed, so the written pixel shows in the
// new colour.
constexpr uint8_t kValue = 0x2A;
constexpr uint8_t kColour[3] = {10, 20, 30};
// Row 100 at 80 bytes a row, far enough down that the window from here and the one from offset 0
// below the split do not overlap.
constexpr uint16_t kStart = 8000;
constexpr int kSplit = 300;

// One byte in one plane and one DAC entry, a frame after the mode set; then a start address
// and a split.
void WriteOneByteThenScroll() {
  SetMode320x200();
  // These waits keep the mode set's own writes out of the frame under test, where exactly one
  // written byte is expected.
  WaitRetrace();
  WaitRetrace();
  // The low byte selects sequencer register 2, the map mask, and the high byte is its value: for
  // plane 2 the word is 0x0402, so the write below reaches that plane alone.
  PortOutWord(kSequencerIndex, static_cast<uint16_t>(0x02 | (1u << kPlane) << 8));
  VideoWrite(kOffset, kValue);
  // The index is written once; the three data writes that follow are the red, green and blue of
  // that one entry.
  PortOut(kDacWriteIndex, kValue);
  for (const uint8_t c : kColour) PortOut(kDacData, c);
  // Ends the frame of the byte, so the start address and split are written in a later one.
  WaitRetrace();
  SetStartAddress(kStart);
  SetSplitLine(kSplit);
  // Keeps the program running until a frame has been scanned with the new start address and split.
  WaitRetrace();
  WaitRetrace();
}

// Widens 6-bit DAC components to 8 bits by repeating their top two bits at the bottom, so 0 stays
// 0 and 63 becomes 255. kColour's 10, 20, 30 become 40, 81, 121, that is 0x285179.
uint32_t Rgb(const uint8_t c[3]) {
  const auto to8 = [](uint8_t v) { return static_cast<uint32_t>(v << 2 | v >> 4); };
  return to8(c[0]) << 16 | to8(c[1]) << 8 | to8(c[2]);
}

// Counts each plane's byte separately: one write that reached two planes would count as 2.
unsigned BytesWritten(const InspectorSnapshot& s) {
  unsigned bytes = 0;
  for (uint32_t offset = 0; offset < 65536; ++offset)
    for (unsigned plane = 0; plane < 4; ++plane) bytes += s.Written(plane, offset) ? 1 : 0;
  return bytes;
}

// A line's marks are bits of one byte, so a line with several kinds of activity counts for each of
// them. Lines outside the displayed picture count too.
unsigned LinesMarked(const InspectorSnapshot& s, uint8_t mark) {
  return static_cast<unsigned>(std::count_if(s.beam.begin(), s.beam.end(), [&](uint8_t m) { return (m & mark) != 0; }));
}

TEST(Inspector, AWrittenByteShowsInItsFrameAtItsPlaceInItsColour) {
  InspectingHost host;
  Inspect(host, WriteOneByteThenScroll, true);
  const auto& frames = host.snapshots;
  // Memory keeps the value in later frames, so the first snapshot that holds it is the frame of
  // the write. The program's later waits provide the following frame, read below as written + 1.
  const auto written = std::find_if(frames.begin(), frames.end(), [](const InspectorSnapshot& s) { return s.PlaneByte(kPlane, kOffset) == kValue; });
  ASSERT_NE(written, frames.end());
  const InspectorSnapshot& s = *written;
  EXPECT_EQ(BytesWritten(s), 1u) << "the byte alone, in its plane alone";
  EXPECT_EQ(s.PlaneByte(kPlane, kOffset), kValue);
  EXPECT_EQ(LinesMarked(s, kBeamVideoWrite), 1u);
  // Entries are flagged, not writes: three data writes make one changed entry.
  EXPECT_EQ(std::count(s.dacChanged.begin(), s.dacChanged.end(), 1), 1);
  EXPECT_EQ(s.dacChanged[kValue], 1);
  // The snapshot's dac is flat, three components an entry, so entry 42 starts at 126. It holds the
  // 6-bit values as they were sent to the port.
  EXPECT_TRUE(std::equal(kColour, kColour + 3, &s.dac[3 * kValue]));
  EXPECT_EQ(BytesWritten(*(written + 1)), 0u) << "the frame after wrote nothing";
  EXPECT_EQ((written + 1)->PlaneByte(kPlane, kOffset), kValue);

  for (const bool planes : {false, true}) {
    const InspectorViewOptions options{planes, -1};
    const InspectorLayout layout = InspectorLayoutFor(options);
    const RgbPicture view = InspectorView(s, options);
    ASSERT_EQ(view.width, layout.width);
    const ViewPoint at = InspectorMemoryPixel(layout, options, kPlane, kOffset);
    // The two flags say that the byte lies in the scanned window and that it was written in this
    // frame.
    EXPECT_EQ(view.At(at.x, at.y), InspectorByteColour(Rgb(kColour), true, true)) << planes;
    // The same offset one plane lower was not written: it still shows entry 0 and has no mark, so
    // marks are kept by plane and not by offset alone.
    const ViewPoint beside = InspectorMemoryPixel(layout, options, kPlane - 1, kOffset);
    EXPECT_EQ(view.At(beside.x, beside.y), InspectorByteColour(Rgb(&s.dac[0]), true, false)) << planes;
    const ViewPoint after = InspectorMemoryPixel(layout, options, kPlane, kOffset);
    const RgbPicture next = InspectorView(*(written + 1), options);
    EXPECT_EQ(next.At(after.x, after.y), Rgb(kColour)) << "no longer marked as written";
    const ViewPoint swatch = InspectorSwatchPixel(layout, kValue);
    // Five pixels in is the swatch's own colour; one pixel out from its corner is the surround,
    // which carries the mark of a changed entry.
    EXPECT_EQ(view.At(swatch.x + 5, swatch.y + 5), Rgb(kColour));
    EXPECT_EQ(view.At(swatch.x - 1, swatch.y - 1), kInspectorDacChanged);
    EXPECT_NE(next.At(swatch.x - 1, swatch.y - 1), kInspectorDacChanged);
  }
}

TEST(Inspector, TheScannedWindowFollowsStartAddressAndLineCompare) {
  InspectingHost host;
  Inspect(host, WriteOneByteThenScroll, true);
  const auto& frames = host.snapshots;
  const auto scrolled = std::find_if(frames.begin(), frames.end(), [](const InspectorSnapshot& s) { return s.scannedStart == kStart; });
  ASSERT_NE(scrolled, frames.end());
  const InspectorSnapshot& s = *scrolled;
  EXPECT_EQ(s.lineCompare, kSplit);
  EXPECT_EQ(LinesMarked(*(scrolled - 1), kBeamCrtcWrite), 1u) << "the writes of the frame before, all on one line";
  // 400 scan lines of 200 double-scanned rows: lines 0-300 show 151 rows from the start
  // address, lines 301-399 the 50 rows from offset 0.
  const uint32_t aboveEnd = kStart + 151 * 80;
  // 301 lines at two a row are 150.5 rows, so 151 are touched and the upper window is 8000 to
  // 20079. The 99 lines below the split touch 50 rows, offsets 0 to 3999.
  for (uint32_t offset = 0; offset < 65536; ++offset) {
    const uint8_t expected = offset >= kStart && offset < aboveEnd ? kScannedAbove : offset < 50 * 80 ? kScannedBelow : kNotScanned;
    ASSERT_EQ(s.scanned[offset], expected) << offset;
  }
  const InspectorViewOptions options;
  const InspectorLayout layout = InspectorLayoutFor(options);
  const RgbPicture view = InspectorView(s, options);
  const auto pixel = [&](unsigned plane, uint32_t offset) {
    const ViewPoint p = InspectorMemoryPixel(layout, options, plane, offset);
    return view.At(p.x, p.y);
  };
  // The outline replaces the colours of the window's edge pixels, here its very first and very
  // last.
  EXPECT_EQ(pixel(0, kStart), kInspectorWindowOutline);
  EXPECT_EQ(pixel(3, aboveEnd - 1), kInspectorWindowOutline);
  EXPECT_EQ(pixel(0, 0), kInspectorSplitOutline);
  // 81 bytes on is the second byte of the window's second row, clear of the outline.
  EXPECT_EQ(pixel(1, kStart + 81), Rgb(&s.dac[3 * s.PlaneByte(1, kStart + 81)])) << "inside the window, the byte's colour";
  EXPECT_EQ(pixel(1, aboveEnd + 81), InspectorByteColour(Rgb(&s.dac[0]), false, false)) << "outside, dimmed";
}

void RedToBlueOnce() {
  SetMode320x200();
  WaitRetrace();
  WaitRetrace();
  RedAboveBlueFrame();
  // The further waits let the two-coloured frame be finished and recorded before the program
  // returns.
  for (int i = 0; i < 3; ++i) WaitRetrace();
}

TEST(Inspector, TheBeamStripMarksTheLineOfAMidFrameColourChangeAndTheWaitBeforeIt) {
  InspectingHost host;
  Inspect(host, RedToBlueOnce, true);
  const auto& frames = host.snapshots;
  size_t f = 0;
  while (f < frames.size() && host.colourChangeLine[f] < 0) ++f;
  ASSERT_LT(f, frames.size()) << "no frame changed colour in mid-picture";
  const InspectorSnapshot& s = frames[f];
  const int changed = host.colourChangeLine[f];
  // Where the write meets the beam may vary a little, so only this check has a tolerance. The ones
  // below hold exactly against the line the renderer showed.
  EXPECT_NEAR(changed, kBlueFromLine, 2);
  // The frame's DAC writes: red after the retrace before it, blue on the line being scanned
  // then, which the new colour shows from, after waiting out every line above.
  for (int line = 0; line < static_cast<int>(s.registers.vDisplay); ++line) {
    EXPECT_EQ((s.beam[static_cast<size_t>(line)] & kBeamDacWrite) != 0, line == changed) << line;
    if (line < changed) {
      EXPECT_TRUE(s.beam[static_cast<size_t>(line)] & kBeamStatusWait) << line;
    }
  }
  // The loop above found one marked line in the picture, so the second lies outside it: the red
  // written during the retrace.
  EXPECT_EQ(LinesMarked(s, kBeamDacWrite), 2u);

  const InspectorViewOptions options;
  const InspectorLayout layout = InspectorLayoutFor(options);
  const RgbPicture view = InspectorView(s, options);
  // The strip has a column for each kind of activity and a pixel row for each line: column 1 is
  // DAC writes, column 3 status waits. The line above the change exists, as changed is at least 1.
  EXPECT_EQ(view.At(layout.beamX + InspectorLayout::kBeamColumn, layout.beamY + changed), kInspectorBeamColours[1]);
  EXPECT_NE(view.At(layout.beamX + InspectorLayout::kBeamColumn, layout.beamY + changed + 1), kInspectorBeamColours[1]);
  EXPECT_EQ(view.At(layout.beamX + 3 * InspectorLayout::kBeamColumn, layout.beamY + changed - 1), kInspectorBeamColours[3]);
}

TEST(Inspector, ActivityIsTheSameWithAndWithoutTheMachinesShortcuts) {
  InspectingHost quick;
  Inspect(quick, RedToBlueOnce, true);
  InspectingHost full;
  Inspect(full, RedToBlueOnce, false);
  // Asserted first because the loop indexes both vectors by the same frame number.
  ASSERT_EQ(quick.snapshots.size(), full.snapshots.size());
  for (size_t f = 0; f < quick.snapshots.size(); ++f) {
    EXPECT_EQ(quick.snapshots[f].beam, full.snapshots[f].beam) << f;
    EXPECT_EQ(quick.snapshots[f].written, full.snapshots[f].written) << f;
    EXPECT_EQ(quick.snapshots[f].dacChanged, full.snapshots[f].dacChanged) << f;
  }
}

TEST(Inspector, EverySwatchIsFoundUnderTheMouseAndTheGapsAreNone) {
  const InspectorLayout layout = InspectorLayoutFor({});
  for (unsigned entry = 0; entry < 256; ++entry) {
    const ViewPoint p = InspectorSwatchPixel(layout, entry);
    // The first and last pixels of a swatch belong to it, and the pixel just past its right edge
    // belongs to none, even at the end of a row.
    EXPECT_EQ(InspectorDacEntryAt(layout, p.x, p.y), entry);
    EXPECT_EQ(InspectorDacEntryAt(layout, p.x + InspectorLayout::kSwatch - 1, p.y + InspectorLayout::kSwatch - 1), entry);
    EXPECT_EQ(InspectorDacEntryAt(layout, p.x + InspectorLayout::kSwatch, p.y), std::nullopt);
  }
  EXPECT_EQ(InspectorDacEntryAt(layout, layout.memoryX, layout.memoryY), std::nullopt);
}

// The bytes a timeline's run hands the window's process give back the same view, and a cut
// or padded message is refused rather than shown.
TEST(Inspector, ASnapshotThroughItsBytesShowsTheSameAndACutOneIsRefused) {
  InspectingHost host;
  Inspect(host, WriteOneByteThenScroll, true);
  // The value stays in memory after its frame, so the second condition picks a snapshot that also
  // has a written mark to carry through the bytes.
  const auto written = std::find_if(host.snapshots.begin(), host.snapshots.end(),
                                    [](const InspectorSnapshot& s) { return s.PlaneByte(kPlane, kOffset) == kValue && BytesWritten(s) > 0; });
  ASSERT_NE(written, host.snapshots.end());
  const std::vector<uint8_t> bytes = InspectorSnapshotBytes(*written);
  const std::optional<InspectorSnapshot> back = InspectorSnapshotFromBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->frame, written->frame);
  EXPECT_EQ(back->scene, written->scene);
  EXPECT_EQ(back->mode, written->mode);
  EXPECT_EQ(back->keys, written->keys);
  for (const bool planes : {false, true}) {
    const InspectorViewOptions options{planes, static_cast<int>(kValue)};
    EXPECT_EQ(InspectorView(*back, options).pixels, InspectorView(*written, options).pixels) << planes;
  }
  std::vector<uint8_t> padded = bytes;
  padded.push_back(0);
  EXPECT_FALSE(InspectorSnapshotFromBytes(padded.data(), padded.size()).has_value());
  // The pointer still leads to the whole message, so a cut one has to be recognised from the size
  // given.
  for (const size_t size : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(InspectorSnapshotFromBytes(bytes.data(), size).has_value()) << size;
  }
}

}  // namespace
