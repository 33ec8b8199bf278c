// Register access for the library: index and data port pairs of the VGA.
#pragma once

#include <cstdint>

#include "platform/pc.h"

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kMiscOutputWrite = 0x3C2;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;

// Set during horizontal as well as vertical blanking, so a clear bit means that pixels are being
// displayed.
constexpr uint8_t kStatusDisplayInactive = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;

// The index must go out first, since it selects the register that answers at the data port one
// above: index port 0x3C4 has its data at 0x3C5.
inline void WriteIndexed(uint16_t indexPort, uint8_t index, uint8_t value) {
  PortOut(indexPort, index);
  PortOut(static_cast<uint16_t>(indexPort + 1), value);
}

inline uint8_t ReadIndexed(uint16_t indexPort, uint8_t index) {
  PortOut(indexPort, index);
  return PortIn(static_cast<uint16_t>(indexPort + 1));
}

inline void WaitStatus(uint8_t bit, bool set) { PortInUntil(kInputStatus, bit, set ? bit : 0); }
