#include "scenes/opening/opening.h"

#include "scenes/dots/dots.h"
#include "video/video_modes.h"

void OpeningScene() {
  // Stand-in until the title sequence is built: the mode the next scenes run in, then the
  // dot-object scene's full run.
  SetMode320x200();
  ResetDotScene();
  DotState = 1;
  DotScene(false);
}
