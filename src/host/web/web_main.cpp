// unchained in a page: the page passes its settings as host options and calls main once
// the visitor has clicked; the functions below are what the page calls back.
#include <emscripten.h>

#include <optional>
#include <string>

#include "host/cli/options.h"
#include "host/common/inspector_view.h"
#include "host/common/picture_fit.h"
#include "host/web/web_host.h"
#include "host/web/web_keyboard.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

constexpr uint64_t kIdleStepNs = 10'000'000;

WebHost* Host = nullptr;
uint64_t FramesToLog = 0;
int FitResult[4] = {};
char KeyCode[32] = {};

EM_JS(void, PageFail, (const char* message), { Module.unchainedPage.fail(UTF8ToString(message)); });
EM_JS(void, PageShowEnded, (int exitCode), { Module.unchainedPage.showEnded(exitCode); });

}  // namespace

extern "C" {

// Before main: the frame log keeps the show's first frames (0: no log).
EMSCRIPTEN_KEEPALIVE void WebLogFrames(double frames) { FramesToLog = static_cast<uint64_t>(frames); }

// Where the page writes a key's KeyboardEvent.code for WebKey.
EMSCRIPTEN_KEEPALIVE char* WebKeyCode() { return KeyCode; }

// A key went down or up on the page; returns whether it is one the PC keyboard has.
EMSCRIPTEN_KEEPALIVE int WebKey(int release) {
  const std::optional<ScanCode> pc = PcScanCodeOfKeyCode(KeyCode);
  if (!pc) return 0;
  if (Host != nullptr) Host->QueueKey(*pc, release != 0);
  return 1;
}

// The pointer over the inspector's view, at (x, y) of it; click: 1 for a click.
EMSCRIPTEN_KEEPALIVE void WebInspectorPointer(int x, int y, int click) {
  if (Host != nullptr) Host->InspectorPointer(x, y, click != 0);
}

// Where a DAC entry's swatch lies in the inspector's view (x, y): for whoever drives the page.
EMSCRIPTEN_KEEPALIVE const int* WebInspectorSwatch(int entry) {
  const ViewPoint p = InspectorSwatchPixel(InspectorLayoutFor({}), static_cast<unsigned>(entry & 0xFF));
  FitResult[0] = p.x;
  FitResult[1] = p.y;
  return FitResult;
}

EMSCRIPTEN_KEEPALIVE const char* WebFrameLog() { return Host == nullptr ? "" : Host->FrameLogText().c_str(); }
EMSCRIPTEN_KEEPALIVE double WebFrameLogSize() {
  return Host == nullptr ? 0 : static_cast<double>(Host->FrameLogText().size());
}
EMSCRIPTEN_KEEPALIVE double WebFrames() { return Host == nullptr ? 0 : static_cast<double>(Host->Frames()); }
EMSCRIPTEN_KEEPALIVE const char* WebScene() {
  static std::string scene;
  scene = MachineScene();
  return scene.c_str();
}
EMSCRIPTEN_KEEPALIVE double WebSceneFrame() { return MachineSceneFrame(); }

// Where the raster goes in an output of outWidth by outHeight: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* WebFitPicture(int rasterWidth, int rasterHeight, int activeWidth, int activeHeight,
                                              int outWidth, int outHeight) {
  const PictureRect r = FitPicture(rasterWidth, rasterHeight, activeWidth, activeHeight, outWidth, outHeight);
  FitResult[0] = r.x;
  FitResult[1] = r.y;
  FitResult[2] = r.width;
  FitResult[3] = r.height;
  return FitResult;
}

}  // extern "C"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<HostOptions> options = ParseHostOptions(argc, argv, &error);
  if (!options) {
    PageFail(error.c_str());
    return 2;
  }
  static WebHost host(*options, FramesToLog);
  Host = &host;
  MachineConfig config;
  if (options->machine != nullptr) config.profile = options->machine;
  if (options->timeOfDayGiven) config.startTimeOfDayCs = options->timeOfDayCs;
  config.commandTail = options->commandTail.empty() ? "" : " " + options->commandTail;
  config.host = &host;
  const int exitCode = RunProgram(config, ShowMain);
  host.ProgramEnded(exitCode);
  PageShowEnded(exitCode);
  // The closing page stays, as it would on the PC's screen, for as long as the page is open.
  for (;;) MachineIdleUntil(MachineNowNs() + kIdleStepNs);
}
