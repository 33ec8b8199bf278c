// A program's frame whose colour 0 (the whole 320x200 picture and its border) is red from the
// retrace on and turns blue in mid-frame, after display line kBlueFromLine has begun.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

constexpr int kBlueFromLine = 150;  // of the 400 scan lines of the 200 double-scanned rows

inline void SetColourZero(uint8_t red, uint8_t green, uint8_t blue) {
  PortOut(kDacWriteIndex, 0);
  PortOut(kDacData, red);
  PortOut(kDacData, green);
  PortOut(kDacData, blue);
}

inline void RedAboveBlueFrame() {
  WaitRetrace();
  SetColourZero(63, 0, 0);
  // Display enable goes off at the end of each line and stays off through vertical retrace.
  for (int line = 0; line <= kBlueFromLine; ++line) {
    WaitStatus(0x01, true);
    WaitStatus(0x01, false);
  }
  SetColourZero(0, 0, 63);
}
