// The emulated VGA's registers, memory and beam, driven through ports and memory as a
// DOS program drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine_test_support.h"
#include "platform/dac.h"
#include "platform/keyboard_controller.h"
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

namespace {

void SelectMapMask(uint8_t mask) { WriteIndexed(kSequencerIndex, 0x02, mask); }
void SelectReadMap(uint8_t plane) { WriteIndexed(kGraphicsIndex, 0x04, plane); }


TEST(VgaMemory, MapMaskSelectsThePlanesOfEveryWrite) {
  RunRecorded([] {
    SetMode320x200();
    for (unsigned mask = 0; mask < 16; ++mask) {
      SelectMapMask(static_cast<uint8_t>(mask));
      VideoWrite(static_cast<uint16_t>(100 + mask), static_cast<uint8_t>(0xA0 + mask));
    }
  });
  for (unsigned mask = 0; mask < 16; ++mask) {
    for (unsigned p = 0; p < 4; ++p) {
      const uint8_t expected = (mask & (1u << p)) ? static_cast<uint8_t>(0xA0 + mask) : 0;
      EXPECT_EQ(VideoPlaneByte(p, 100 + mask), expected) << "mask " << mask << " plane " << p;
    }
  }
}

std::vector<uint8_t> readBack;

TEST(VgaMemory, ReadMapSelectsThePlaneAReadReturns) {
  readBack.clear();
  RunRecorded([] {
    SetMode320x200();
    for (uint8_t p = 0; p < 4; ++p) {
      SelectMapMask(static_cast<uint8_t>(1 << p));
      VideoWrite(7, static_cast<uint8_t>(0x10 * (p + 1)));
    }
    for (uint8_t p = 0; p < 4; ++p) {
      SelectReadMap(p);
      readBack.push_back(VideoRead(7));
    }
  });
  EXPECT_EQ(readBack, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
}

TEST(VgaMemory, WriteMode1StoresTheLatchesOfTheLastReadInEveryMaskedPlane) {
  RunRecorded([] {
    SetMode320x200();
    for (uint8_t p = 0; p < 4; ++p) {
      SelectMapMask(static_cast<uint8_t>(1 << p));
      VideoWrite(16000, static_cast<uint8_t>(p + 1));
    }
    SetWriteMode1();
    VideoRead(16000);
    VideoWrite(5, 0xEE);  // the CPU byte is ignored
    SelectMapMask(0x05);
    VideoWrite(6, 0xEE);
    SetWriteMode0();
    SelectMapMask(0x0F);
    VideoWrite(7, 0x33);
  });
  for (unsigned p = 0; p < 4; ++p) {
    EXPECT_EQ(VideoPlaneByte(p, 5), p + 1) << p;
    EXPECT_EQ(VideoPlaneByte(p, 6), (p % 2 == 0) ? p + 1 : 0u) << p;
    EXPECT_EQ(VideoPlaneByte(p, 7), 0x33) << p;
  }
}

TEST(VgaMemory, Mode13hIsChainedAndTheTextModeOddEven) {
  RunRecorded([] {
    BiosSetVideoMode(0x13);
    for (uint16_t a = 0; a < 8; ++a) VideoWrite(a, static_cast<uint8_t>(a + 1));
  });
  EXPECT_EQ(VideoPlaneByte(0, 0), 1);
  EXPECT_EQ(VideoPlaneByte(3, 0), 4);
  EXPECT_EQ(VideoPlaneByte(0, 4), 5);
  EXPECT_EQ(VideoPlaneByte(1, 4), 6);
  RunRecorded([] {
    TextMemoryWrite(2 * 81, 'A');
    TextMemoryWrite(2 * 81 + 1, 0x1E);
    VideoWrite(0, 0x55);  // A000 is not mapped in text mode
  });
  EXPECT_EQ(VideoPlaneByte(0, 162), 'A');
  EXPECT_EQ(VideoPlaneByte(1, 162), 0x1E);
  EXPECT_EQ(VideoPlaneByte(0, 0), ' ');
}

// A word or doubleword store is its bytes stored one by one, low byte first, at offsets that
// wrap at 65,536: in every addressing, map mask and write mode.
struct WideStore {
  uint8_t biosMode;  // 0x13 chained, 0x03 text (A000 unmapped), 0: unchained 320x200
  uint8_t mapMask;
  bool latched;
  uint16_t offset;
  unsigned bytes;
};
constexpr WideStore kWideStores[] = {
    {0, 0x0F, false, 100, 4}, {0, 0x05, false, 101, 2}, {0, 0x0A, true, 200, 4},  {0, 0x0F, false, 65534, 4},
    {0, 0x03, true, 65535, 2}, {0x13, 0x0F, false, 6, 4}, {0x13, 0x0F, false, 65534, 4}, {0x03, 0x0F, false, 8, 4}};
WideStore wideStore;
std::vector<std::vector<uint8_t>> wideResults;

void SetUpWideStore() {
  if (wideStore.biosMode == 0) {
    SetMode320x200();
  } else {
    BiosSetVideoMode(wideStore.biosMode);
  }
  for (unsigned p = 0; p < 4; ++p) {
    for (uint32_t o = 0; o < 65536; ++o) VideoPlaneByte(p, o) = static_cast<uint8_t>(o * 13 + p * 101);
  }
  SelectMapMask(wideStore.mapMask);
  if (wideStore.latched) {
    VideoRead(300);
    SetWriteMode1();
  }
}

void StoreWide(bool byteByByte) {
  constexpr uint32_t kValue = 0xC4B3A291;
  SetUpWideStore();
  if (byteByByte) {
    for (unsigned i = 0; i < wideStore.bytes; ++i) {
      VideoWrite(static_cast<uint16_t>(wideStore.offset + i), static_cast<uint8_t>(kValue >> 8 * i));
    }
  } else if (wideStore.bytes == 2) {
    VideoWriteWord(wideStore.offset, static_cast<uint16_t>(kValue));
  } else {
    VideoWriteDword(wideStore.offset, kValue);
  }
  std::vector<uint8_t> planes(4 * 65536);
  std::memcpy(planes.data(), VideoMemory, planes.size());
  wideResults.push_back(std::move(planes));
}

TEST(VgaMemory, WideStoresAreTheirBytesInOrder) {
  for (const WideStore& store : kWideStores) {
    wideStore = store;
    wideResults.clear();
    RunRecorded([] {
      StoreWide(false);
      StoreWide(true);
    });
    ASSERT_EQ(wideResults.size(), 2u);
    EXPECT_TRUE(wideResults[0] == wideResults[1]) << "mode " << int{store.biosMode} << " offset " << store.offset;
  }
}

std::vector<uint8_t> dacRead;

TEST(VgaDac, IndexesAutoIncrementAndKeepSixBits) {
  dacRead.clear();
  RunRecorded([] {
    PortOut(kDacWriteIndex, 255);
    for (uint8_t v : {0xFF, 0x40, 0x81, 1, 2, 3}) PortOut(kDacData, v);  // entry 255, then 0
    PortOut(kDacReadIndex, 255);
    for (int i = 0; i < 6; ++i) dacRead.push_back(PortIn(kDacData));
  });
  EXPECT_EQ(dacRead, (std::vector<uint8_t>{0x3F, 0x00, 0x01, 1, 2, 3}));
  EXPECT_EQ(Dac.writeIndex, 1);
}

std::vector<uint8_t> crtcRead;

TEST(VgaCrtc, ProtectionKeepsRegisters0To7ButNotLineCompareBit8) {
  crtcRead.clear();
  RunRecorded([] {
    SetMode320x200();  // leaves registers 0-7 protected
    WriteIndexed(kCrtcIndex, 0x00, 0x12);
    WriteIndexed(kCrtcIndex, 0x07, 0x00);
    crtcRead.push_back(ReadIndexed(kCrtcIndex, 0x00));
    crtcRead.push_back(ReadIndexed(kCrtcIndex, 0x07));
    WriteIndexed(kCrtcIndex, 0x11, ReadIndexed(kCrtcIndex, 0x11) & 0x7F);
    WriteIndexed(kCrtcIndex, 0x07, 0x00);
    crtcRead.push_back(ReadIndexed(kCrtcIndex, 0x07));
  });
  EXPECT_EQ(crtcRead, (std::vector<uint8_t>{0x5F, 0x0F, 0x00}));  // 0x1F with bit 4 written as 0
}

struct StatusSample {
  uint64_t ns;
  uint8_t status;
};
std::vector<StatusSample> samples;

TEST(VgaStatus, BitsFollowTheBeamThroughAFrame) {
  samples.clear();
  RunRecorded([] {
    SetMode320x200();
    WaitRetrace();
    for (int i = 0; i < 20000; ++i) samples.push_back({MachineNowNs(), PortIn(kInputStatus)});
  });
  // Mode 13h timing: 31.778 us lines of which 25.42 us active, 449 lines, retrace for 2 lines.
  uint64_t retraceStart = 0;
  uint64_t retraceEnd = 0;
  int activeRuns = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    const uint8_t before = samples[i - 1].status;
    const uint8_t now = samples[i].status;
    if (!(before & 8) && (now & 8) && retraceStart == 0) retraceStart = samples[i].ns;
    if ((before & 8) && !(now & 8) && retraceStart != 0 && retraceEnd == 0) retraceEnd = samples[i].ns;
    if ((before & 1) && !(now & 1) && retraceStart == 0) ++activeRuns;
    EXPECT_FALSE((now & 8) && !(now & 1)) << "retrace is never active display";
  }
  ASSERT_NE(retraceStart, 0u);
  EXPECT_NEAR(static_cast<double>(retraceEnd - retraceStart), 2 * 31778.0, 1500.0);
  EXPECT_EQ(activeRuns, 400);  // the display was active on each of the 400 lines before the retrace
}

// A busy-wait on Input Status ends at the read, and the virtual time, at which a loop of
// reads ends: whatever the beam's phase, the bits waited for, the keyboard interrupts and
// frames in between, and with a vertical retrace that runs past the end of the frame.
struct StatusWait {
  uint8_t mask;
  uint8_t expected;
};
constexpr StatusWait kStatusWaits[] = {{0x08, 0x08}, {0x08, 0x00}, {0x01, 0x01}, {0x01, 0x00},
                                       {0x09, 0x09}, {0x09, 0x01}, {0x09, 0x00}};
bool waitReadByRead = false;
std::vector<StatusSample> waitEnds;

uint8_t WaitForStatus(const StatusWait& wait) {
  if (!waitReadByRead) return PortInUntil(kInputStatus, wait.mask, wait.expected);
  for (;;) {
    const uint8_t value = PortIn(kInputStatus);
    if ((value & wait.mask) == wait.expected) return value;
  }
}

std::vector<uint64_t> keyInterrupts;

// A keyboard handler of the program's own, with the cost of its port accesses.
void TakeKey() {
  keyInterrupts.push_back(MachineNowNs());
  PortIn(0x60);
  PortOut(0x20, 0x20);
}

void WaitAtManyPhases() {
  DosSetVector(0x09, TakeKey);
  SetMode320x200();
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) WriteIndexed(kCrtcIndex, 0x10, 0xC0);  // retrace from line 448 of 449, for 14 lines
    for (int round = 0; round < 100; ++round) {
      for (const StatusWait& wait : kStatusWaits) {  // each from a phase of its own
        const unsigned shift = static_cast<unsigned>(waitEnds.size()) * 7919 % 4000;
        for (unsigned k = 0; k < shift; ++k) PortIn(kDacWriteIndex);
        for (unsigned k = 0; k < shift % 5; ++k) VideoRead(0);  // a cost that is not a whole number of reads
        waitEnds.push_back({MachineNowNs(), WaitForStatus(wait)});
      }
    }
  }
}

class TypingHost : public RecordingHost {
 public:
  void OnPowerOn() override { KeyboardPressKey(20'000'000, 5'000'000'000, ScanCode{0x1E}); }  // held: it repeats
};

// The waits' ends; eventTimes gets the frames' and the key interrupts' times.
std::vector<StatusSample> WaitEndsOf(bool readByRead, std::vector<uint64_t>* eventTimes) {
  waitReadByRead = readByRead;
  waitEnds.clear();
  keyInterrupts.clear();
  TypingHost host;
  RunOnMachine(host, WaitAtManyPhases);
  for (const RecordedFrame& f : host.frames) eventTimes->push_back(f.timeNs);
  eventTimes->insert(eventTimes->end(), keyInterrupts.begin(), keyInterrupts.end());
  return waitEnds;
}

TEST(VgaStatus, AWaitEndsAtTheReadALoopOfReadsEndsAt) {
  std::vector<uint64_t> waitedEvents;
  std::vector<uint64_t> polledEvents;
  const std::vector<StatusSample> waited = WaitEndsOf(false, &waitedEvents);
  const std::vector<StatusSample> polled = WaitEndsOf(true, &polledEvents);
  ASSERT_EQ(waited.size(), polled.size());
  for (size_t i = 0; i < waited.size(); ++i) {
    const StatusWait& wait = kStatusWaits[i % std::size(kStatusWaits)];
    EXPECT_EQ(waited[i].ns, polled[i].ns) << "wait " << i;
    EXPECT_EQ(waited[i].status, polled[i].status) << "wait " << i;
    EXPECT_EQ(waited[i].status & wait.mask, wait.expected) << "wait " << i;
  }
  EXPECT_EQ(waitedEvents, polledEvents);
  EXPECT_EQ(keyInterrupts.size(), 2u + 49u) << "make, repeats, break";
  EXPECT_GT(waited.back().ns, 5'100'000'000u);  // the key's repeats all came during the waits
}

// A copy ends at the virtual time, and leaves the planes and frames, that a loop of a read
// and a write per byte does: across the beam's lines and frames, with key interrupts that
// change the Map Mask and write into the picture while it runs (also between a read and its
// write), offsets that wrap and copies that overlap, in write modes 1 and 0, unchained and
// chained.
struct Copy {
  uint16_t from;
  uint16_t to;
  uint16_t step;
  uint16_t count;
  bool latched;
};
constexpr Copy kCopies[] = {{32000, 0, 1, 16000, true},  {0, 16000, 1, 32000, true}, {65500, 100, 1, 200, true},
                            {120, 65400, 80, 200, true}, {4000, 4001, 65535, 300, false}, {7, 9, 0, 50, true},
                            {0, 0, 1, 0, true}};
bool copyByteByByte = false;
std::vector<uint64_t> copyEnds;
std::vector<uint8_t> copiedPlanes;

void CopyOrLoop(const Copy& c) {
  if (c.latched) SetWriteMode1();
  if (!copyByteByByte) {
    VideoCopy(c.from, c.to, c.step, c.count);
  } else {
    for (uint16_t i = 0, from = c.from, to = c.to; i < c.count; ++i) {
      VideoWrite(to, VideoRead(from));
      from = static_cast<uint16_t>(from + c.step);
      to = static_cast<uint16_t>(to + c.step);
    }
  }
  SetWriteMode0();
}

void MaskingKey() {
  keyInterrupts.push_back(MachineNowNs());
  PortIn(0x60);
  SelectMapMask(keyInterrupts.size() % 2 == 0 ? 0x0F : 0x05);
  VideoWrite(static_cast<uint16_t>(keyInterrupts.size() * 97), 0xEE);
  PortOut(0x20, 0x20);
}

void CopyAtManyPhases() {
  DosSetVector(0x09, MaskingKey);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      SetMode320x200();
    } else {
      BiosSetVideoMode(0x13);
    }
    for (unsigned p = 0; p < 4; ++p) {
      for (uint32_t o = 0; o < 65536; ++o) VideoPlaneByte(p, o) = static_cast<uint8_t>(o * 7 + p * 31 + (o >> 8));
    }
    for (int round = 0; round < (pass == 0 ? 150 : 4); ++round) {
      const unsigned shift = static_cast<unsigned>(copyEnds.size()) * 7919 % 4000;
      for (unsigned k = 0; k < shift; ++k) PortIn(kDacWriteIndex);
      for (const Copy& c : kCopies) {
        CopyOrLoop(c);
        copyEnds.push_back(MachineNowNs());
      }
      // Short copies end to end, into all of the picture: what falls due often comes between
      // the last read and its write.
      for (uint16_t k = 0; k < 300; ++k) {
        CopyOrLoop({static_cast<uint16_t>(32000 + 3 * k), static_cast<uint16_t>(k * 53 % 16000), 1, 2, true});
      }
    }
  }
  copiedPlanes.assign(4 * 65536, 0);
  std::memcpy(copiedPlanes.data(), VideoMemory, copiedPlanes.size());
}

struct CopyRun {
  std::vector<uint64_t> ends;
  std::vector<uint64_t> keys;
  std::vector<uint8_t> planes;
  TypingHost host;
};

CopyRun CopiesOf(bool byteByByte) {
  copyByteByByte = byteByByte;
  copyEnds.clear();
  keyInterrupts.clear();
  CopyRun run;
  RunOnMachine(run.host, CopyAtManyPhases);
  run.ends = copyEnds;
  run.keys = keyInterrupts;
  run.planes = copiedPlanes;
  return run;
}

TEST(VgaMemory, ACopyIsALoopOfAReadAndAWritePerByte) {
  const CopyRun copied = CopiesOf(false);
  const CopyRun looped = CopiesOf(true);
  EXPECT_EQ(copied.ends, looped.ends);
  EXPECT_EQ(copied.keys, looped.keys);
  EXPECT_GT(looped.keys.size(), 40u) << "the key's repeats came during the copies";
  EXPECT_GT(looped.ends.back(), 5'100'000'000u);
  EXPECT_TRUE(copied.planes == looped.planes);
  ASSERT_EQ(copied.host.frames.size(), looped.host.frames.size());
  EXPECT_GT(looped.host.frames.size(), 300u);
  for (size_t i = 0; i < looped.host.frames.size(); ++i) {
    EXPECT_EQ(copied.host.frames[i].timeNs, looped.host.frames[i].timeNs) << "frame " << i;
    EXPECT_TRUE(copied.host.frames[i].image == looped.host.frames[i].image) << "frame " << i;
  }
}

std::vector<uint8_t> Entry(unsigned i) { return {Dac.colours[3 * i], Dac.colours[3 * i + 1], Dac.colours[3 * i + 2]}; }

TEST(VideoBios, ModeSetsLoadTheStandardPalettes) {
  RunRecorded([] { BiosSetVideoMode(0x13); });
  const struct {
    unsigned entry;
    std::vector<uint8_t> rgb;
  } mode13h[] = {{6, {42, 21, 0}},   {14, {63, 63, 21}}, {16, {0, 0, 0}},   {23, {24, 24, 24}},
                 {31, {63, 63, 63}}, {32, {0, 0, 63}},   {40, {63, 0, 0}},  {56, {31, 31, 63}},
                 {146, {14, 28, 21}}, {152, {20, 20, 28}}, {247, {11, 12, 16}}, {255, {0, 0, 0}}};
  for (const auto& c : mode13h) EXPECT_EQ(Entry(c.entry), c.rgb) << c.entry;
  RunRecorded([] {});  // power-on is text mode 03h
  // The attribute palette maps colours 6, 8 and 14 to DAC 20, 56 and 62.
  EXPECT_EQ(Entry(20), (std::vector<uint8_t>{42, 21, 0}));
  EXPECT_EQ(Entry(56), (std::vector<uint8_t>{21, 21, 21}));
  EXPECT_EQ(Entry(62), (std::vector<uint8_t>{63, 63, 21}));
  EXPECT_EQ(Entry(64), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(VgaStartAddress, IsLatchedAtTheStartOfRetrace) {
  RecordingHost host;
  host.pixels = false;
  RunOnMachine(host, [] {
    SetMode320x200();
    WaitRetrace();
    SetStartAddress(16000);  // during active display: this frame still shows offset 0
    WaitRetrace();
    WaitRetrace();
  });
  ASSERT_GE(host.frames.size(), 3u);
  const size_t n = host.frames.size();
  EXPECT_EQ(host.frames[n - 2].startAddress, 0);
  EXPECT_EQ(host.frames[n - 1].startAddress, 16000);
}

}  // namespace
