/*
 * Brings up the services, then plays the scenes in a fixed order, each running to its return
 * before the next begins. StartGuard must come before the first scene, because it fills the tables
 * that scenes read and ends the program on a wrong launch word.
 */
#include "shell/show.h"

#include <string_view>

#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/balls/balls.h"
#include "scenes/credits/credits.h"
#include "scenes/cube/cube.h"
#include "scenes/endscroll/endscroll.h"
#include "scenes/opening/opening.h"
#include "scenes/water/water.h"
#include "scenes/wobble/wobble.h"
#include "shell/keyboard_filter.h"
#include "shell/start_guard.h"
#include "video/video_modes.h"

namespace {

void RunScene(std::string_view name, void (*scene)()) {
  TraceScene(name);
  scene();
  // Sets the trace name back, so work between scenes is not counted under the scene just ended.
  TraceScene("shell");
}

}  // namespace

void ShowMain() {
  VideoStartup();
  ConsoleInit();
  RotationStartup();
  InstallKeyboardFilter();
  StartGuard();
  RunScene("opening", OpeningScene);
  RunScene("wobble", WobbleScene);
  RunScene("cube", CubeScene);
  RunScene("balls", BallScene);
  RunScene("credits", CreditsScene);
  RunScene("water", WaterScene);
  RunScene("endscroll", EndScroller);
}
