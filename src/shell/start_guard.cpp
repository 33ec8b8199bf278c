/*
 * Compares the first word of the command tail with the launch word, exactly and with case, and
 * halts on a mismatch. Otherwise it runs the preparation functions, so their tables exist before a
 * scene starts.
 */
#include "shell/start_guard.h"

#include "platform/pc.h"
#include "scenes/balls/balls.h"
#include "scenes/box/box.h"
#include "scenes/credits/credits.h"
#include "scenes/cube/cube.h"
#include "scenes/dots/dots.h"
#include "scenes/water/water.h"
#include "scenes/wobble/wobble.h"

namespace {

std::string_view FirstWord(std::string_view tail) {
  const auto start = tail.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const auto end = tail.find_first_of(" \t", start);
  // For a tail of one blank, PLAY, a blank and more, start is 1 and end is 5, giving 4 characters.
  // Without a blank after it, the word runs to the end of the tail.
  return tail.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

void StartGuard() {
  const std::string_view word = FirstWord(DosCommandTail());
  if (word.empty() || word != LaunchWord) {
    DosWrite("Run RUN_ME for watching the demo..\r\n");
    DosHalt(1);
  }
  PrepareDotScene();
  PrepareBox();
  PrepareWobble();
  PrepareCubeScene();
  PrepareBallScene();
  PrepareCredits();
  PrepareWater();
}
