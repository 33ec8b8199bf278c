/*
 * Writes one row's run of pixels as a masked left byte, whole middle bytes and a masked right
 * byte. It shares the edge masks and the page offset with the rectangle fill, but takes an
 * inclusive right end.
 */
#include "video/quad_rows.h"

#include "platform/pc.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

namespace {

void SetMapMaskData(uint8_t mask) { PortOut(kSequencerIndex + 1, mask); }

}  // namespace

void WriteRowSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour, uint16_t middleLimit) {
  uint16_t address = static_cast<uint16_t>(RowOffsetTable[row] + left / 4 + DrawPageOffset);
  const uint8_t leftMask = LeftEdgeMask[left % 4];
  // The table is indexed by the pixel after the span: right = 13 gives entry 2, mask 0x03, for
  // pixels 12 and 13.
  const uint8_t rightMask = RightEdgeMask[(right + 1) % 4];
  const uint16_t n = static_cast<uint16_t>(right / 4 - left / 4);
  if (n == 0) {
    // Both ends share one byte, so only the planes common to both masks are written.
    SetMapMaskData(leftMask & rightMask);
    VideoWrite(address, colour);
    return;
  }
  SetMapMaskData(leftMask);
  VideoWrite(address, colour);
  if (n - 1 <= middleLimit) {
    SetMapMaskData(0x0F);
    for (uint16_t i = 1; i < n; ++i) VideoWrite(++address, colour);
  }
  SetMapMaskData(rightMask);
  VideoWrite(++address, colour);
}
