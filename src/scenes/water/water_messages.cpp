/*
 * Draws a message once, then fades it by rewriting its DAC entries alone; ShowMessage reloads
 * MessagePalette and the step count that MessageFadeStep uses up frame by frame.
 */
#include "scenes/water/water_messages.h"

#include "platform/pc.h"
#include "scenes/water/water_scene.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

Palette MessagePalette{};
uint8_t MessageFadeLevel = 0;
uint8_t MessageFadeDelay = 4;

namespace {

constexpr uint16_t kStripWords = 2400;
constexpr uint16_t kTextRow = 11;
constexpr uint8_t kTextColour = 240;
constexpr uint16_t kTextEntries = 15;
constexpr uint8_t kFadeDelay = 2;

}  // namespace

void ShowMessage(std::string_view text) {
  const uint16_t page = DrawPageOffset;
  // The strip lies at offset 0, so the caller's page is set aside here and put back after drawing.
  DrawPageOffset = 0;
  ClearWords(0, kStripWords);
  DrawText(0, kTextRow, text, kTextColour, 1);
  DrawPageOffset = page;
  MessagePalette = WaterPalette;
  MessageFadeLevel = 64;
}

void MessageFadeStep() {
  if (MessageFadeLevel == 0) return;
  if (MessageFadeDelay > 0) {
    --MessageFadeDelay;
    return;
  }
  MessageFadeDelay = kFadeDelay;
  --MessageFadeLevel;
  uint8_t* first = &MessagePalette[kTextColour * 3];
  PortOut(kDacWriteIndex, kTextColour);
  for (uint16_t k = 0; k < kTextEntries * 3; ++k) PortOut(kDacData, first[k]);
  // Darkening follows the load, so the first step still shows the full colours.
  DarkenEntries(kTextEntries, first);
}
