// The unchained modes, pages, retrace waits and the split line on the emulated VGA.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine_test_support.h"
#include "platform/crtc.h"
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

namespace {

// Dots per line times lines per frame, divided by the dot clock in MHz, gives microseconds.
constexpr double kFrame200Us = 800.0 * 449 / 25.175;  // 14268.1 us

// These live outside the tests because the lambdas that set them capture nothing and so cannot
// reach a test's locals.
uint64_t before = 0;
uint64_t after = 0;


TEST(VideoModes, Mode320x200ClearsAllPlanesAndFillsTheRowTable) {
  RunRecorded([] {
    SetMode320x200();
    // With all four planes enabled, the one write below leaves a 9 in each, so the second mode set
    // has something to clear in every plane.
    WriteIndexed(kSequencerIndex, 2, 0x0F);
    VideoWrite(1234, 9);
    SetMode320x200();
  });
  EXPECT_TRUE(std::all_of(std::begin(VideoMemory), std::end(VideoMemory), [](uint32_t w) { return w == 0; }));
  // Rows are 80 bytes apart, four pixels to an address: 199 * 80 = 15920. The table goes on past
  // the visible 200 rows.
  EXPECT_EQ(RowOffsetTable[199], 15920);
  EXPECT_EQ(RowOffsetTable[500], 40000);
}

TEST(VideoModes, StartUpRowTableHas320ByteRows) {
  VideoStartup();
  EXPECT_EQ(RowOffsetTable[1], 320);
  EXPECT_EQ(RowOffsetTable[200], 64000);
  EXPECT_EQ(DrawPageOffset, 0);
}

TEST(VideoModes, FrameRatesFollowTheRegisters) {
  struct Case {
    void (*program)();
    const char* mode;
    double frameUs;
  };
  const Case cases[] = {
      {[] { SetMode320x200(); for (int i = 0; i < 6; ++i) WaitRetrace(); }, "320x200", kFrame200Us},
      {[] { SetMode320x240(); for (int i = 0; i < 6; ++i) WaitRetrace(); }, "320x240", 800.0 * 527 / 25.175},
      {[] { SetMode320x480(); for (int i = 0; i < 6; ++i) WaitRetrace(); }, "320x480", 800.0 * 527 / 25.175},
      {[] { for (int i = 0; i < 6; ++i) WaitRetrace(); }, "720x400", 900.0 * 449 / 28.322},
  };
  for (const Case& c : cases) {
    const RecordingHost host = RunRecorded(c.program);
    ASSERT_GE(host.frames.size(), 4u) << c.mode;
    const auto& last = host.frames.back();
    // The gap between the last two frames leaves out the time spent setting the mode. The 320x200
    // and 720x400 periods differ by less than 0.1 us, so only the mode name tells those two apart.
    const auto& previous = host.frames[host.frames.size() - 2];
    EXPECT_EQ(last.mode, c.mode);
    EXPECT_NEAR((last.timeNs - previous.timeNs) / 1000.0, c.frameUs, 1.0) << c.mode;
  }
}

TEST(VideoModes, ShowPageDuringRetraceWaitsForTheNextOne) {
  RunRecorded([] {
    SetMode320x200();
    // Leaving one retrace first makes the next wait stop at the start of a fresh one, so the
    // measured time covers nearly a whole frame.
    WaitRetrace();
    WaitStatus(kStatusVerticalRetrace, true);  // now inside a retrace
    before = MachineNowNs();
    ShowPage(16000);
    after = MachineNowNs();
  });
  EXPECT_NEAR((after - before) / 1000.0, kFrame200Us, 80.0);  // up to one whole frame
  EXPECT_EQ(CrtcStartAddress(), 16000);
}

TEST(VideoModes, WaitRetraceDuringRetraceReturnsAtItsEnd) {
  RunRecorded([] {
    SetMode320x200();
    WaitRetrace();
    WaitStatus(kStatusVerticalRetrace, true);
    before = MachineNowNs();
    WaitRetrace();
    after = MachineNowNs();
  });
  EXPECT_LT(after - before, 2 * 31778u + 2 * 800u);  // the retrace lasts two lines; a poll or two more
}

TEST(VideoModes, SplitLine340SetsTheThreeLineCompareFields) {
  RunRecorded([] {
    SetMode320x200();
    SetSplitLine(340);
  });
  // 340 is 0x154: the low byte 0x54 goes here, bit 8 to bit 4 of register 7, and bit 9, which is
  // clear, to bit 6 of register 9.
  EXPECT_EQ(Crtc.regs[0x18], 0x54);
  EXPECT_TRUE(Crtc.regs[0x07] & 0x10);
  EXPECT_FALSE(Crtc.regs[0x09] & 0x40);
  EXPECT_EQ(CrtcLineCompare(), 340u);
  // Bit 4 goes with line >= 256 and bit 6 with line >= 512, not with the binary digits:
  // 600 sets both and so compares at 0x358.
  RunRecorded([] {
    SetMode320x200();
    SetSplitLine(600);
  });
  EXPECT_EQ(CrtcLineCompare(), 0x358u);
}

TEST(VideoModes, WriteModeSwitchKeepsTheOtherGraphicsModeBits) {
  RunRecorded([] {
    SetMode320x200();
    SetWriteMode1();
  });
  // 0x40 is the 256-colour shift bit, which must survive; the low two bits hold the write mode.
  EXPECT_EQ(ReadIndexed(kGraphicsIndex, 5), 0x41);
  EXPECT_EQ(ReadIndexed(kGraphicsIndex, 4), 3);
  RunRecorded([] {
    SetMode320x200();
    SetWriteMode1();
    SetWriteMode0();
  });
  EXPECT_EQ(ReadIndexed(kGraphicsIndex, 5), 0x40);
}

}  // namespace
