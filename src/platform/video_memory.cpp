#include "platform/video_memory.h"

#include <cstring>

#include "platform/graphics_controller.h"
#include "platform/renderer.h"
#include "platform/sequencer.h"

uint8_t VideoPlanes[4][65536];

namespace {

// Offset inside the window that the memory map selects, or -1 when no window answers.
int32_t WindowOffset(uint32_t physical) {
  static constexpr uint32_t kBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
  static constexpr uint32_t kSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};
  const unsigned map = GraphicsMemoryMap();
  const uint32_t offset = physical - kBase[map];
  if (physical < kBase[map] || offset >= kSize[map]) return -1;
  return static_cast<int32_t>(offset & 0xFFFF);
}

}  // namespace

void VideoMemoryWrite(uint32_t physical, uint8_t value) {
  const int32_t a = WindowOffset(physical);
  if (a < 0) return;
  RendererCatchUp();
  unsigned planes = SequencerMapMask();
  uint32_t offset = static_cast<uint32_t>(a);
  if (SequencerChain4()) {
    planes &= 1u << (offset & 3);
    offset &= ~3u;
  } else if (SequencerOddEven()) {
    planes &= (offset & 1) ? 0x0A : 0x05;
    offset &= ~1u;
  }
  const bool fromLatches = GraphicsWriteMode() == 1;
  for (unsigned p = 0; p < 4; ++p) {
    if (planes & (1u << p)) VideoPlanes[p][offset] = fromLatches ? GraphicsController.latches[p] : value;
  }
}

uint8_t VideoMemoryRead(uint32_t physical) {
  const int32_t a = WindowOffset(physical);
  if (a < 0) return 0xFF;
  uint32_t offset = static_cast<uint32_t>(a);
  unsigned plane = GraphicsReadMap();
  if (SequencerChain4()) {
    plane = offset & 3;
    offset &= ~3u;
  } else if (SequencerOddEven()) {
    plane = (plane & 2) | (offset & 1);
    offset &= ~1u;
  }
  for (unsigned p = 0; p < 4; ++p) GraphicsController.latches[p] = VideoPlanes[p][offset];
  return VideoPlanes[plane][offset];
}

void VideoMemoryClear() {
  RendererCatchUp();
  std::memset(VideoPlanes, 0, sizeof VideoPlanes);
}
