// The video BIOS (INT 10h): mode set for 13h and 03h with their register values, default
// palettes and memory clear, and the text cursor.
#pragma once

#include <cstdint>

struct VideoBiosState {
  uint8_t mode = 0x03;
  uint8_t cursorRow = 0;
  uint8_t cursorColumn = 0;
  uint32_t modeSets = 0;
};
extern VideoBiosState VideoBios;

// AH=00h without its cost; modes other than 13h and 03h are ignored.
void VideoBiosSetMode(uint8_t mode);
// AH=02h without its cost: the BIOS cursor and the CRTC cursor location.
void VideoBiosSetCursor(uint8_t row, uint8_t column);
