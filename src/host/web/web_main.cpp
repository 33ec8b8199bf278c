// unchained in a page: the page passes its settings as host options to main as soon as it
// has loaded, and main runs the show once the visitor has clicked or tapped; the functions
// below are what the page calls back.
#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>

#include "host/cli/options.h"
#include "host/common/inspector_view.h"
#include "host/common/picture_fit.h"
#include "host/web/web_host.h"
#include "host/web/web_keyboard.h"
#include "platform/keyboard_controller.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

constexpr uint64_t kIdleStepNs = 10'000'000;

WebHost* Host = nullptr;
uint64_t FramesToLog = 0;
int FitResult[4] = {};
PictureAspect PageAspect = PictureAspect::Monitor;
char KeyCode[32] = {};

EM_JS(void, PageFail, (const char* message), { Module.unchainedPage.fail(UTF8ToString(message)); });
EM_JS(void, PageShowEnded, (int exitCode), { Module.unchainedPage.showEnded(exitCode); });
// Suspends the program until the visitor starts the show.
EM_ASYNC_JS(void, PageWaitForStart, (), { await new Promise(resolve => Module.unchainedPage.offerStart(resolve)); });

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

// What the emulated keyboard has delivered to the PC, as JSON: {"bytes":N,"down":["2a","e048"]},
// the keys down named by their scan codes with the E0 prefix where they have one.
EMSCRIPTEN_KEEPALIVE const char* WebKeyboard() {
  static std::string text;
  const KeyboardDelivered delivered = KeyboardDeliveredState();
  text = "{\"bytes\":" + std::to_string(delivered.bytes) + ",\"down\":[";
  for (size_t key = 0; key < delivered.down.size(); ++key) {
    if (!delivered.down[key]) continue;
    char name[8];
    std::snprintf(name, sizeof name, key >= 0x80 ? "e0%02zx" : "%02zx", key & 0x7F);
    text += std::string(text.back() == '[' ? "" : ",") + "\"" + name + "\"";
  }
  text += "]}";
  return text.c_str();
}

// Where the raster goes in an output of outWidth by outHeight: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* WebFitPicture(int rasterWidth, int rasterHeight, int activeWidth, int activeHeight,
                                              int outWidth, int outHeight) {
  const PictureRect r = FitPicture(rasterWidth, rasterHeight, activeWidth, activeHeight, outWidth, outHeight, PageAspect);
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
  PageAspect = options->aspect;
  PageWaitForStart();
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
