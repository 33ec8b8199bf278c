#include "scenes/opening/opening.h"

#include "scenes/dots/dots.h"
#include "video/video_modes.h"

void OpeningScene() {
  // The mode the next scenes run in; the opening scene's own start takes this over.
  SetMode320x200();
  DotScene();
}
