#include "scenes/endscroll/endscroll_closing.h"

#include "data/embedded.h"
#include "platform/pc.h"
#include "scenes/endscroll/endscroll_scene.h"
#include "video/centi_clock.h"
#include "video/palette.h"

namespace {

constexpr uint16_t kScreenBytes = 80 * 25 * 2;

// The DAC entries that text colours 8, 12, 13 and 14 show in text mode 03h.
struct Recolour {
  int entry;
  uint8_t red, green, blue;
};
constexpr Recolour kPageColours[] = {{56, 40, 10, 60}, {60, 10, 10, 30}, {61, 10, 40, 30}, {62, 60, 30, 60}};

// The bottom frame line of the page: row 19, column 1, counted from 1.
constexpr uint8_t kCursorRow = 18;
constexpr uint8_t kCursorColumn = 0;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kBackgroundBits = 0x70;

}  // namespace

void ShowClosingScreen() {
  BlackPalette();
  BiosSetVideoMode(0x03);
  ClockMark();
  GetPalette(EndPalette);
  BlackPalette();
  WaitSinceMark(10);
  for (const Recolour& r : kPageColours) {
    EndPalette[r.entry * 3] = r.red;
    EndPalette[r.entry * 3 + 1] = r.green;
    EndPalette[r.entry * 3 + 2] = r.blue;
  }
  for (uint16_t i = 0; i < kScreenBytes; ++i) TextMemoryWrite(i, ClosingScreenData[i]);
  FadeIn(EndPalette);
  ConsoleSetCursor(kCursorRow, kCursorColumn);
  // Light grey on the background the console had; the blink bit cleared.
  ConsoleSetTextAttr(static_cast<uint8_t>((ConsoleTextAttr() & kBackgroundBits) | kLightGrey));
}
