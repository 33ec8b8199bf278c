// VGA video memory: four planes of 64 KiB behind the CPU windows at A0000h-BFFFFh.
// The graphics controller's memory map selects which window answers; the sequencer's
// memory mode selects how a CPU address reaches the planes:
//   unchained (chain-4 and odd/even off): offset a is byte a of every plane in the Map Mask;
//   chain-4 (mode 13h): plane a & 3 at a & ~3;
//   odd/even (text modes): plane a & 1 (and a & 1 + 2) at a & ~1.
// A read loads all four latches from the addressed plane offset; write mode 1 stores the
// latches instead of the CPU byte.
#pragma once

#include <cstdint>

#include "platform/graphics_controller.h"
#include "platform/renderer.h"

extern uint8_t VideoPlanes[4][65536];

// How a CPU access reaches the planes, derived from the registers each time one of them
// changes, so that a byte access decides nothing the registers decided already.
enum class PlaneAddressing : uint8_t { kUnchained, kChain4, kOddEven };
struct VideoAccessState {
  uint32_t windowBase = 0xA0000;
  uint32_t windowSize = 0x20000;
  PlaneAddressing addressing = PlaneAddressing::kUnchained;
  uint8_t mapMask = 0;
  uint8_t readMap = 0;
  bool fromLatches = false;
};
extern VideoAccessState VideoAccess;

// After a change of the Map Mask, Memory Mode, Read Map Select, Graphics Mode or
// Miscellaneous register.
void VideoAccessChanged();

// CPU access at a physical address in A0000h-BFFFFh.
inline void VideoMemoryWrite(uint32_t physical, uint8_t value) {
  const VideoAccessState& access = VideoAccess;
  uint32_t offset = physical - access.windowBase;
  if (offset >= access.windowSize) return;
  offset &= 0xFFFF;
  unsigned planes = access.mapMask;
  if (access.addressing == PlaneAddressing::kChain4) {
    planes &= 1u << (offset & 3);
    offset &= ~3u;
  } else if (access.addressing == PlaneAddressing::kOddEven) {
    planes &= (offset & 1) ? 0x0A : 0x05;
    offset &= ~1u;
  }
  RendererMemoryChanging(static_cast<uint16_t>(offset));
  if (access.fromLatches) {
    for (unsigned p = 0; p < 4; ++p) {
      if (planes & (1u << p)) VideoPlanes[p][offset] = GraphicsController.latches[p];
    }
  } else {
    for (unsigned p = 0; p < 4; ++p) {
      if (planes & (1u << p)) VideoPlanes[p][offset] = value;
    }
  }
}

inline uint8_t VideoMemoryRead(uint32_t physical) {
  const VideoAccessState& access = VideoAccess;
  uint32_t offset = physical - access.windowBase;
  if (offset >= access.windowSize) return 0xFF;
  offset &= 0xFFFF;
  unsigned plane = access.readMap;
  if (access.addressing == PlaneAddressing::kChain4) {
    plane = offset & 3;
    offset &= ~3u;
  } else if (access.addressing == PlaneAddressing::kOddEven) {
    plane = (plane & 2) | (offset & 1);
    offset &= ~1u;
  }
  for (unsigned p = 0; p < 4; ++p) GraphicsController.latches[p] = VideoPlanes[p][offset];
  return VideoPlanes[plane][offset];
}

void VideoMemoryClear();
