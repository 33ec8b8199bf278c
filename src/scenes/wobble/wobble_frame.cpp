/*
 * Redraws the display page one byte column (four pixels) at a time from an untouched source page,
 * so shifts do not build up from frame to frame. WobbleFrame looks up each column's shift, and
 * WobbleColumn splits the column into a copied and a blanked part. The copy uses write mode 1 and
 * the blanking write mode 0, so each helper sets its own mode first.
 */
#include "scenes/wobble/wobble.h"

#include "video/vga_ports.h"
#include "video/video_modes.h"

int16_t WobbleWave[160];
uint16_t WobblePhase = 0;

namespace {

constexpr uint16_t kDisplayPage = 0;
constexpr uint16_t kSourcePage = 32000;
constexpr uint16_t kRowBytes = 80;
constexpr uint16_t kRows = 200;

uint16_t At(uint16_t page, uint16_t row, uint16_t column) {
  return static_cast<uint16_t>(page + row * kRowBytes + column);
}

// In write mode 1 each byte read loads the four latches and each write stores them: four pixels.
void CopyColumn(uint16_t column, uint16_t fromRow, uint16_t toRow, uint16_t rows) {
  SetWriteMode1();
  VideoCopy(At(kSourcePage, fromRow, column), At(kDisplayPage, toRow, column), kRowBytes, rows);
}

void BlankColumn(uint16_t column, uint16_t fromRow, uint16_t rows) {
  SetWriteMode0();
  // All four planes are enabled, so one zero byte blacks out four pixels.
  WriteIndexed(kSequencerIndex, 0x02, 0xFF);
  for (uint16_t r = 0; r < rows; ++r) VideoWrite(At(kDisplayPage, static_cast<uint16_t>(fromRow + r), column), 0);
}

// A positive d moves the column up: d = 5 copies source rows 5-199 to rows 0-194, then blanks
// 194-199. With d = -5, rows 0-5 are blanked first and the copy to rows 5-199 then covers row 5
// again, so the order of the two calls matters.
void WobbleColumn(uint16_t column, int16_t d) {
  if (d > 0) {
    const uint16_t up = static_cast<uint16_t>(d);
    CopyColumn(column, up, 0, static_cast<uint16_t>(kRows - up));
    // One row more than the shift: the last copied row goes black too.
    BlankColumn(column, static_cast<uint16_t>(kRows - 1 - up), static_cast<uint16_t>(up + 1));
    return;
  }
  const uint16_t down = static_cast<uint16_t>(-d);
  if (down > 0) BlankColumn(column, 0, static_cast<uint16_t>(down + 1));
  CopyColumn(column, 0, down, static_cast<uint16_t>(kRows - down));
}

}  // namespace

void WobbleFrame() {
  for (uint16_t c = 0; c < kRowBytes; ++c) WobbleColumn(c, WobbleWave[c + WobblePhase]);
  WobblePhase = static_cast<uint16_t>(WobblePhase + 1);
  // With the phase at most 79 and the column at most 79, the table index stays at or below 158.
  if (WobblePhase == 80) WobblePhase = 0;
}
