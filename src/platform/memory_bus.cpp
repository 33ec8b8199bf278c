// The show's accesses to the video memory windows at A000h and B800h. Words and
// doublewords are stored low byte first, each byte at the next offset of the segment.
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "platform/virtual_time.h"

namespace {

constexpr uint32_t kGraphicsSegment = 0xA0000;
constexpr uint32_t kTextSegment = 0xB8000;

// With the renderer caught up: nothing here calls out.
template <unsigned count>
inline void StoreBytes(uint16_t offset, uint32_t value) {
  if (VideoMemoryTakesRun(offset, count)) {
    VideoMemoryStoreRun(offset, value, count);
    return;
  }
  for (unsigned i = 0; i < count; ++i) {
    VideoMemoryStore(kGraphicsSegment + static_cast<uint16_t>(offset + i), static_cast<uint8_t>(value >> (8 * i)));
  }
}

// The whole way, when something is due, the renderer has lines to draw or the addressing
// needs working out.
[[gnu::noinline]] uint8_t VideoReadDue(uint16_t offset) {
  PlatformEnter();
  const uint8_t value = VideoMemoryRead(kGraphicsSegment + offset);
  Charge(Profile->videoReadNs);
  return value;
}

template <unsigned count>
[[gnu::noinline]] void StoreDue(uint16_t offset, uint32_t value, uint32_t costNs) {
  PlatformEnter();
  RendererWriteComing();
  StoreBytes<count>(offset, value);
  Charge(costNs);
}

// Nearly every access finds nothing due; it then calls nothing, and needs no stack.
template <unsigned count>
inline void Store(uint16_t offset, uint32_t value, uint32_t costNs) {
  if (!NothingDue() || !RendererCaughtUp()) return StoreDue<count>(offset, value, costNs);
  StoreBytes<count>(offset, value);
  Charge(costNs);
}

}  // namespace

// The planar modes' byte accesses: with nothing due, one test of the time and the store.
uint8_t VideoRead(uint16_t offset) {
  if (VirtualNowNs >= VideoShortWayLimits.readsUntilNs || StopRequested) return VideoReadDue(offset);
  const uint8_t value = VideoMemoryReadDirect(offset);
  Charge(Profile->videoReadNs);
  return value;
}

void VideoWrite(uint16_t offset, uint8_t value) {
  if (VirtualNowNs >= VideoShortWayLimits.writesUntilNs || StopRequested) {
    return StoreDue<1>(offset, value, Profile->videoWriteNs);
  }
  VideoMemoryStoreDirect(offset, value);
  Charge(Profile->videoWriteNs);
}

void VideoWriteWord(uint16_t offset, uint16_t value) { Store<2>(offset, value, Profile->videoWordWriteNs); }

void VideoWriteDword(uint16_t offset, uint32_t value) { Store<4>(offset, value, Profile->videoDwordWriteNs); }

uint8_t TextMemoryRead(uint16_t offset) {
  PlatformEnter();
  const uint8_t value = VideoMemoryRead(kTextSegment + (offset & 0x7FFF));
  Charge(Profile->videoReadNs);
  return value;
}

void TextMemoryWrite(uint16_t offset, uint8_t value) {
  PlatformEnter();
  VideoMemoryWrite(kTextSegment + (offset & 0x7FFF), value);
  Charge(Profile->videoWriteNs);
}
