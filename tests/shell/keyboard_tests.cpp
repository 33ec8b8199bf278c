// The keyboard path: scan codes at port 0x60, IRQ 1 through vector 9, the BIOS handler
// and its buffer, and the show's filter in front of it.
#include <gtest/gtest.h>

#include <vector>

#include "machine_test_support.h"
#include "platform/keyboard_controller.h"
#include "platform/pc.h"
#include "shell/keyboard_filter.h"

namespace {

constexpr uint64_t kMs = 1000000;
constexpr ScanCode kEsc{0x01, false};
constexpr ScanCode kA{0x1E, false};
constexpr ScanCode kShift{0x2A, false};
constexpr ScanCode kCtrl{0x1D, false};
constexpr ScanCode kRightCtrl{0x1D, true};
constexpr ScanCode kUpArrow{0x48, true};

struct Press {
  uint64_t downNs;
  uint64_t upNs;
  ScanCode key;
};

std::vector<Press> presses;
std::vector<uint16_t> keysRead;
bool withFilter = false;
uint64_t runForNs = 0;

// Presses the keys at their times, then reads every key the BIOS buffered.
class TypingHost : public RecordingHost {
 public:
  void OnPowerOn() override {
    for (const Press& p : presses) KeyboardPressKey(p.downNs, p.upNs, p.key);
  }
};

void WaitThenRead() {
  if (withFilter) InstallKeyboardFilter();
  while (MachineNowNs() < runForNs) PortIn(0x3DA);
  while (BiosKeyWaiting()) keysRead.push_back(BiosReadKey());
}

std::vector<uint16_t> Type(std::vector<Press> keys, bool filter, uint64_t forNs = 2000 * kMs) {
  presses = std::move(keys);
  keysRead.clear();
  withFilter = filter;
  runForNs = forNs;
  TypingHost host;
  host.pixels = false;
  RunOnMachine(host, WaitThenRead);
  return keysRead;
}

TEST(BiosKeyboard, TranslatesUsScanCodesWithShiftCtrlAndExtendedKeys) {
  EXPECT_EQ(Type({{10 * kMs, 20 * kMs, kA}}, false), (std::vector<uint16_t>{0x1E61}));
  EXPECT_EQ(Type({{10 * kMs, 60 * kMs, kShift}, {20 * kMs, 30 * kMs, kA}}, false), (std::vector<uint16_t>{0x1E41}));
  EXPECT_EQ(Type({{10 * kMs, 60 * kMs, kCtrl}, {20 * kMs, 30 * kMs, kA}}, false), (std::vector<uint16_t>{0x1E01}));
  // Right Ctrl comes with the E0 prefix and is still Ctrl; the grey arrow reads as 48 00.
  EXPECT_EQ(Type({{10 * kMs, 60 * kMs, kRightCtrl}, {20 * kMs, 30 * kMs, kA}, {70 * kMs, 80 * kMs, kUpArrow}}, false),
            (std::vector<uint16_t>{0x1E01, 0x4800}));
}

TEST(BiosKeyboard, BufferHoldsFifteenKeys) {
  std::vector<Press> many;
  for (uint64_t i = 0; i < 20; ++i) many.push_back({(10 + 20 * i) * kMs, (15 + 20 * i) * kMs, kA});
  EXPECT_EQ(Type(many, false).size(), 15u);
}

TEST(KeyboardFilter, PassesOnlyTheEscPress) {
  const std::vector<uint16_t> read = Type({{10 * kMs, 20 * kMs, kA},
                                           {30 * kMs, 200 * kMs, kShift},
                                           {40 * kMs, 50 * kMs, kEsc},
                                           {60 * kMs, 70 * kMs, ScanCode{0x1C, false}},
                                           {80 * kMs, 90 * kMs, kUpArrow},
                                           {100 * kMs, 150 * kMs, kCtrl},  // Ctrl+C never reaches the BIOS
                                           {110 * kMs, 120 * kMs, ScanCode{0x2E, false}}},
                                          true);
  EXPECT_EQ(read, (std::vector<uint16_t>{0x011B}));  // unshifted: the BIOS never saw the Shift
}

TEST(KeyboardFilter, HeldEscRepeatsAtTheTypematicRate) {
  // 500 ms delay, then one repeat every 91.74 ms: repeats at 510, 601.74, ... < 1010 ms.
  const std::vector<uint16_t> read = Type({{10 * kMs, 1010 * kMs, kEsc}}, true);
  EXPECT_EQ(read, std::vector<uint16_t>(1 + 6, 0x011B));
}

// The keyboard's own account, whoever handles the interrupt: Shift still down at the end.
TEST(KeyboardDelivered, CountsTheBytesAndKeepsTheKeysLastMadeWithTheirPrefix) {
  Type({{10 * kMs, 150 * kMs, kShift}, {20 * kMs, 40 * kMs, kUpArrow}}, true, 100 * kMs);
  const KeyboardDelivered delivered = KeyboardDeliveredState();
  EXPECT_EQ(delivered.bytes, 5u);  // 2A, E0 48, E0 C8
  EXPECT_EQ(delivered.down.count(), 1u);
  EXPECT_TRUE(delivered.down[0x2A]);
  Type({{10 * kMs, 150 * kMs, kShift}, {20 * kMs, 140 * kMs, kUpArrow}}, false, 100 * kMs);
  EXPECT_EQ(KeyboardDeliveredState().bytes, 3u);
  EXPECT_TRUE(KeyboardDeliveredState().down[0xC8]);
}

TEST(KeyboardFilter, ExitStepRestoresTheBiosHandler) {
  presses.clear();
  RecordingHost host;
  host.pixels = false;
  RunOnMachine(host, [] {
    InstallKeyboardFilter();
    DosHalt(1);
  });
  const InterruptHandler afterHalt = DosGetVector(9);
  RunOnMachine(host, [] {});
  EXPECT_EQ(afterHalt, DosGetVector(9));
  EXPECT_EQ(ExitProc, nullptr);
}

}  // namespace
