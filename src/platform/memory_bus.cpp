// The show's accesses to the video memory windows at A000h and B800h. Words and
// doublewords are stored low byte first, each byte at the next offset of the segment.
#include <algorithm>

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

// How many of count read-and-write pairs, the first starting now, each read and each write
// would take the short way: what VideoRead and VideoWrite test before every access.
uint16_t ShortWayPairs(uint16_t count, uint32_t readNs, uint32_t pairNs) {
  const uint64_t now = VirtualNowNs;
  const uint64_t readsUntil = VideoShortWayLimits.readsUntilNs;
  const uint64_t writesUntil = VideoShortWayLimits.writesUntilNs;
  if (StopRequested || now >= readsUntil || now + readNs >= writesUntil) return 0;
  // Pair i reads at now + i * pairNs and writes readNs later. Most copies end before anything
  // is due.
  const uint64_t lastRead = now + uint64_t{count - 1u} * pairNs;
  if (lastRead < readsUntil && lastRead + readNs < writesUntil) return count;
  const uint64_t byReads = (readsUntil - 1 - now) / pairNs + 1;
  const uint64_t byWrites = (writesUntil - 1 - now - readNs) / pairNs + 1;
  return static_cast<uint16_t>(std::min<uint64_t>({count, byReads, byWrites}));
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

void VideoCopy(uint16_t from, uint16_t to, uint16_t step, uint16_t count) {
  const uint32_t readNs = Profile->videoReadNs;
  const uint32_t pairNs = readNs + Profile->videoWriteNs;
  while (count > 0) {
    // The pairs that find nothing due, at once; then one the whole way, which may change what
    // is due.
    const uint16_t quick = ShortWayPairs(count, readNs, pairNs);
    for (uint16_t i = 0; i < quick; ++i) {
      VideoMemoryStoreDirect(to, VideoMemoryReadDirect(from));
      from = static_cast<uint16_t>(from + step);
      to = static_cast<uint16_t>(to + step);
    }
    VirtualNowNs += uint64_t{quick} * pairNs;
    count = static_cast<uint16_t>(count - quick);
    if (count == 0) return;
    VideoWrite(to, VideoRead(from));
    from = static_cast<uint16_t>(from + step);
    to = static_cast<uint16_t>(to + step);
    count = static_cast<uint16_t>(count - 1);
  }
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
