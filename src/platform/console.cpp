/*
 * Writes text into 80x25 colour text memory as a DOS console does. ConsoleInit must run before
 * ConsoleWrite has any effect. A write takes the cursor from the video BIOS, moves it in local
 * variables through Put, and stores it back once at the end.
 */
#include "platform/console.h"

#include "platform/pc.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"
#include "platform/virtual_time.h"

ConsoleStateInternal Console;

namespace {

constexpr unsigned kColumns = 80;
constexpr unsigned kRows = 25;
constexpr uint32_t kTextSegment = 0xB8000;

void PutCell(unsigned row, unsigned column, uint8_t code, uint8_t attr) {
  // Row 1, column 2 is byte 164, at 0xB80A4.
  const uint32_t at = kTextSegment + (row * kColumns + column) * 2;
  VideoMemoryWrite(at, code);
  VideoMemoryWrite(at + 1, attr);
}

void ScrollUp() {
  // Copies upwards in ascending order, so each byte is read before it is overwritten.
  for (uint32_t at = 0; at < (kRows - 1) * kColumns * 2; ++at) {
    VideoMemoryWrite(kTextSegment + at, VideoMemoryRead(kTextSegment + at + kColumns * 2));
  }
  for (unsigned column = 0; column < kColumns; ++column) PutCell(kRows - 1, column, ' ', Console.textAttr);
}

void Put(char c, unsigned& row, unsigned& column) {
  switch (c) {
    case '\r': column = 0; return;
    // Moves down only; the column stays until a carriage return.
    case '\n': ++row; break;
    case '\b': if (column > 0) --column; return;
    case '\a': return;
    default:
      PutCell(row, column, static_cast<uint8_t>(c), Console.textAttr);
      if (++column == kColumns) {
        column = 0;
        ++row;
      }
  }
  // Scrolls at once, so row is below 25 again before the next character.
  if (row == kRows) {
    ScrollUp();
    row = kRows - 1;
  }
}

}  // namespace

void ConsoleReset() { Console = ConsoleStateInternal{}; }

void ConsoleWrite(std::string_view text) {
  if (!Console.bound || VideoBios.mode != 0x03) return;
  unsigned row = VideoBios.cursorRow;
  unsigned column = VideoBios.cursorColumn;
  for (char c : text) Put(c, row, column);
  VideoBiosSetCursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

void ConsoleInit() {
  PlatformEnter();
  Console.bound = true;
  // The console library starts in the colour of the cell under the cursor.
  const uint32_t cell = (VideoBios.cursorRow * kColumns + VideoBios.cursorColumn) * 2u;
  // In text mode plane 1 holds the attributes. Other modes have none, so light grey on black is
  // used.
  Console.textAttr = VideoBios.mode == 0x03 ? VideoPlaneByte(1, cell) : 0x07;
  Charge(Profile->biosCallNs);
}

void ConsoleSetCursor(uint8_t row, uint8_t column) {
  PlatformEnter();
  VideoBiosSetCursor(row, column);
  Charge(Profile->biosCallNs);
}

uint8_t ConsoleTextAttr() { return Console.textAttr; }

void ConsoleSetTextAttr(uint8_t attribute) { Console.textAttr = attribute; }
