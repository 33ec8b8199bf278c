/*
 * Derives the ready-made access state that the header's inline reads and writes consult from the
 * sequencer and graphics controller registers, and clears the planes.
 */
#include "platform/video_memory.h"

#include <cstring>

#include "platform/sequencer.h"

uint32_t VideoMemory[65536];
VideoAccessState VideoAccess;
VideoShortWay VideoShortWayLimits;

void VideoAccessChanged() {
  static constexpr uint32_t kBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
  static constexpr uint32_t kSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};
  VideoAccess.windowBase = kBase[GraphicsMemoryMap()];
  VideoAccess.windowSize = kSize[GraphicsMemoryMap()];
  VideoAccess.addressing = SequencerChain4()    ? PlaneAddressing::kChain4
                           : SequencerOddEven() ? PlaneAddressing::kOddEven
                                                : PlaneAddressing::kUnchained;
  VideoMapMaskChanged(SequencerMapMask());
  VideoAccess.readMap = static_cast<uint8_t>(GraphicsReadMap());
  VideoAccess.fromLatches = GraphicsWriteMode() == 1;
  // The 128 KiB window qualifies too: a 16-bit segment offset from A000h cannot pass its first 64
  // KiB.
  VideoAccess.direct = VideoAccess.addressing == PlaneAddressing::kUnchained && VideoAccess.windowBase == 0xA0000;
  // Comes last because the time limits depend on the direct flag just set.
  VideoShortWayChanged();
}

void VideoMemoryClear() {
  // Finished lines must be drawn before the memset destroys their pixels.
  RendererCatchUp();
  VgaActivityStore(0, 0xFFFF, 0xFFFFFFFF);
  std::memset(VideoMemory, 0, sizeof VideoMemory);
}
