// The show's accesses to the video memory windows at A000h and B800h. Words and
// doublewords are stored low byte first, each byte at the next offset of the segment.
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "platform/virtual_time.h"

namespace {

constexpr uint32_t kGraphicsSegment = 0xA0000;
constexpr uint32_t kTextSegment = 0xB8000;

void StoreBytes(uint16_t offset, uint32_t value, unsigned count) {
  if (VideoMemoryTakesRun(offset, count)) {
    VideoMemoryWriteRun(offset, value, count);
    return;
  }
  for (unsigned i = 0; i < count; ++i) {
    VideoMemoryWrite(kGraphicsSegment + static_cast<uint16_t>(offset + i), static_cast<uint8_t>(value >> (8 * i)));
  }
}

}  // namespace

uint8_t VideoRead(uint16_t offset) {
  PlatformEnter();
  const uint8_t value = VideoMemoryRead(kGraphicsSegment + offset);
  Charge(Profile->videoReadNs);
  return value;
}

void VideoWrite(uint16_t offset, uint8_t value) {
  PlatformEnter();
  VideoMemoryWrite(kGraphicsSegment + offset, value);
  Charge(Profile->videoWriteNs);
}

void VideoWriteWord(uint16_t offset, uint16_t value) {
  PlatformEnter();
  StoreBytes(offset, value, 2);
  Charge(Profile->videoWordWriteNs);
}

void VideoWriteDword(uint16_t offset, uint32_t value) {
  PlatformEnter();
  StoreBytes(offset, value, 4);
  Charge(Profile->videoDwordWriteNs);
}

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
