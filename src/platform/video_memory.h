// VGA video memory: four planes of 64 KiB behind the CPU windows at A0000h-BFFFFh.
// The graphics controller's memory map selects which window answers; the sequencer's
// memory mode selects how a CPU address reaches the planes:
//   unchained (chain-4 and odd/even off): offset a is byte a of every plane in the Map Mask;
//   chain-4 (mode 13h): plane a & 3 at a & ~3;
//   odd/even (text modes): plane a & 1 (and a & 1 + 2) at a & ~1.
// A read loads all four latches from the addressed plane offset; write mode 1 stores the
// latches instead of the CPU byte.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/graphics_controller.h"
#include "platform/renderer.h"
#include "platform/vga_activity.h"

// The planes are kept offset by offset: the word at an offset holds plane p's byte in bits
// 8p-8p+7, so that a write to several planes is one masked store and four pixels of a
// 256-colour line are one load.
static_assert(std::endian::native == std::endian::little, "plane p is byte p of a word");
extern uint32_t VideoMemory[65536];
inline uint8_t& VideoPlaneByte(unsigned plane, uint32_t offset) {
  return reinterpret_cast<uint8_t*>(VideoMemory)[4 * offset + plane];
}

// How a CPU access reaches the planes, derived from the registers each time one of them
// changes, so that a byte access decides nothing the registers decided already.
enum class PlaneAddressing : uint8_t { kUnchained, kChain4, kOddEven };
struct VideoAccessState {
  uint32_t windowBase = 0xA0000;
  uint32_t windowSize = 0x20000;
  PlaneAddressing addressing = PlaneAddressing::kUnchained;
  uint32_t writeMask = 0;  // the Map Mask's planes as byte lanes of a word
  uint8_t readMap = 0;
  bool fromLatches = false;
  bool direct = true;  // unchained through a window at A0000h: a segment offset is the plane offset
};
extern VideoAccessState VideoAccess;

// After a change of the Map Mask, Memory Mode, Read Map Select, Graphics Mode or
// Miscellaneous register.
void VideoAccessChanged();

// Until when a byte access through the A000h window may take the short way: with direct
// access, before the next event, and for a write before a finished line waits to be drawn.
// Each of those changes calls VideoShortWayChanged, so that an access tests one time.
struct VideoShortWay {
  uint64_t readsUntilNs = 0;
  uint64_t writesUntilNs = 0;
};
extern VideoShortWay VideoShortWayLimits;
inline void VideoShortWayChanged() {
  // While an inspector watches, every access takes the long way, where it is noted.
  const bool direct = VideoAccess.direct && VgaActivity == nullptr;
  const uint64_t due = NextEventNs;
  VideoShortWayLimits.readsUntilNs = direct ? due : 0;
  VideoShortWayLimits.writesUntilNs = direct ? (due < RendererLineEndNs ? due : RendererLineEndNs) : 0;
}
// After a change of the Map Mask alone: the hot path of every planar pixel.
inline void VideoMapMaskChanged(uint8_t mapMask) {
  static constexpr uint32_t kLanes[16] = {
      0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
      0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF};
  VideoAccess.writeMask = kLanes[mapMask & 0x0F];
}

// CPU access at a physical address in A0000h-BFFFFh. The store alone expects the renderer
// caught up (RendererCaughtUp); a write catches it up first.
inline void VideoMemoryStore(uint32_t physical, uint8_t value) {
  const VideoAccessState& access = VideoAccess;
  uint32_t offset = physical - access.windowBase;
  if (offset >= access.windowSize) return;
  offset &= 0xFFFF;
  uint32_t mask = access.writeMask;
  if (access.addressing == PlaneAddressing::kChain4) {
    mask &= 0xFFu << 8 * (offset & 3);
    offset &= ~3u;
  } else if (access.addressing == PlaneAddressing::kOddEven) {
    mask &= (offset & 1) ? 0xFF00FF00u : 0x00FF00FFu;
    offset &= ~1u;
  }
  RendererMemoryRangeChanging(offset, offset);
  VgaActivityStore(offset, offset, mask);
  const uint32_t data = access.fromLatches ? GraphicsController.latches : value * 0x01010101u;
  uint32_t& word = VideoMemory[offset];
  word = (word & ~mask) | (data & mask);
}

inline void VideoMemoryWrite(uint32_t physical, uint8_t value) {
  RendererWriteComing();
  VideoMemoryStore(physical, value);
}

// Whether count bytes from offset of the A000h window reach plane offsets offset onwards
// one to one (unchained addressing, no wrap), so that they can be stored as one run.
inline bool VideoMemoryTakesRun(uint32_t offset, unsigned count) {
  return VideoAccess.direct && offset + count <= 65536;
}

// count bytes of value, low byte first, from offset on (see VideoMemoryTakesRun), with the
// renderer caught up.
inline void VideoMemoryStoreRun(uint32_t offset, uint32_t value, unsigned count) {
  const VideoAccessState& access = VideoAccess;
  RendererMemoryRangeChanging(offset, offset + count - 1);
  const uint32_t mask = access.writeMask;
  VgaActivityStore(offset, offset + count - 1, mask);
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t data = access.fromLatches ? GraphicsController.latches : (value >> 8 * i & 0xFFu) * 0x01010101u;
    uint32_t& word = VideoMemory[offset + i];
    word = (word & ~mask) | (data & mask);
  }
}

// A byte at a segment offset of the A000h window with direct access and the renderer caught
// up: the planar modes' every pixel. Never taken while an inspector watches (see
// VideoShortWayChanged), so it has nothing to note.
inline void VideoMemoryStoreDirect(uint16_t offset, uint8_t value) {
  const VideoAccessState& access = VideoAccess;
  RendererMemoryRangeChanging(offset, offset);
  const uint32_t data = access.fromLatches ? GraphicsController.latches : value * 0x01010101u;
  uint32_t& word = VideoMemory[offset];
  word = (word & ~access.writeMask) | (data & access.writeMask);
}

inline uint8_t VideoMemoryReadDirect(uint16_t offset) {
  GraphicsController.latches = VideoMemory[offset];
  return static_cast<uint8_t>(GraphicsController.latches >> 8 * VideoAccess.readMap);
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
  GraphicsController.latches = VideoMemory[offset];
  return static_cast<uint8_t>(GraphicsController.latches >> 8 * plane);
}

void VideoMemoryClear();
