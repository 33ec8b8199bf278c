// unchained in a page: the page passes its settings as host options to main as soon as it
// has loaded, and main runs the show up to where watching starts, where it holds until the
// visitor has clicked or tapped; the functions below are what the page calls back. Each run
// of the show (a seek starts a new one) is an instance of the program of its own; a survey is
// a run that only finds the show's frames and scenes for the timeline.
#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>

#include "host/cli/hotkeys.h"
#include "host/cli/key_script.h"
#include "host/cli/machine_config.h"
#include "host/cli/options.h"
#include "host/common/inspector_view.h"
#include "host/common/picture_fit.h"
#include "host/web/web_host.h"
#include "host/web/web_keyboard.h"
#include "host/web/web_survey.h"
#include "platform/keyboard_controller.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

constexpr uint64_t kIdleStepNs = 10'000'000;

WebHost* Host = nullptr;
uint64_t FramesToLog = 0;
std::optional<uint64_t> LandingFrame;
bool Surveying = false;
int FitResult[4] = {};
PictureAspect PageAspect = PictureAspect::Monitor;
char KeyCode[32] = {};
std::string Text;  // what the page writes for WebAddKeys
std::string Reply;  // what the page reads back

EM_JS(void, PageFail, (const char* message), { Module.unchainedPage.fail(UTF8ToString(message)); });
EM_JS(void, PageShowEnded, (int exitCode), { Module.unchainedPage.showEnded(exitCode); });

}  // namespace

extern "C" {

// Before main: the frame log keeps the show's first frames (0: no log).
EMSCRIPTEN_KEEPALIVE void WebLogFrames(double frames) { FramesToLog = static_cast<uint64_t>(frames); }
// Before main: this run is the timeline's survey.
EMSCRIPTEN_KEEPALIVE void WebSurvey() { Surveying = true; }

// Before main, or while the run holds: it lands on that frame (and runs on to it).
EMSCRIPTEN_KEEPALIVE void WebLandAt(double frame) {
  LandingFrame = static_cast<uint64_t>(frame);
  if (Host != nullptr) Host->LandAt(*LandingFrame);
}
// The run, landed, goes on (paused: 1 to hold there); pause, resume and step it.
EMSCRIPTEN_KEEPALIVE void WebGo(int paused) { Host->Go(paused != 0); }
EMSCRIPTEN_KEEPALIVE void WebPause() { Host->Pause(); }
EMSCRIPTEN_KEEPALIVE void WebResume() { Host->Resume(); }
EMSCRIPTEN_KEEPALIVE void WebStep() { Host->Step(); }

// Where the page writes text of up to bytes (with its terminating zero) for the call after.
EMSCRIPTEN_KEEPALIVE char* WebText(int bytes) {
  Text.assign(static_cast<size_t>(bytes), '\0');
  return Text.data();
}
// The key script in WebText, for frames still to come; returns 0 if it is not one.
EMSCRIPTEN_KEEPALIVE int WebAddKeys() {
  std::string error;
  const std::optional<std::vector<KeyScriptEntry>> keys = ParseKeyScript(Text.c_str(), &error);
  if (!keys) return 0;
  Host->AddKeys(*keys);
  return 1;
}

// Where the page writes a key's KeyboardEvent.code for WebKey.
EMSCRIPTEN_KEEPALIVE char* WebKeyCode() { return KeyCode; }

// A key went down on the page, Shift held or not. A key a script can name is typed at the
// next frame (pressed and released), so that the session's keys replay it; others never
// reach the PC, as in the window. Returns 1 for a key typed, 0 for one not.
EMSCRIPTEN_KEEPALIVE int WebKey(int shift) {
  const std::optional<ScanCode> pc = PcScanCodeOfKeyCode(KeyCode);
  const KeyName* name = pc ? FindUsKeyOf(*pc, shift != 0) : nullptr;
  if (name == nullptr) return 0;
  if (Host != nullptr) Host->TypeKey(name->name);
  return 1;
}

// The frame log line of the frame the run holds at, or "" while it plays.
EMSCRIPTEN_KEEPALIVE const char* WebHeldFrame() { return Host == nullptr ? "" : Host->HeldFrameLine().c_str(); }

// The hotkeys the page has, as JSON: [["Space or P","pause, resume"],...].
EMSCRIPTEN_KEEPALIVE const char* WebHotkeys() {
  Reply = "[";
  for (const HotkeyRow& row : Hotkeys()) {
    if (!row.inPage) continue;
    Reply += std::string(Reply.size() > 1 ? "," : "") + "[\"" + row.keys + "\",\"" + row.action + "\"]";
  }
  Reply += "]";
  return Reply.c_str();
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
  if (Surveying) {
    static WebSurveyHost survey(*options);
    RunProgram(MachineConfigFor(*options, &survey), ShowMain);
    survey.End();
    return 0;
  }
  static WebHost host(*options, FramesToLog);
  Host = &host;
  if (LandingFrame) host.LandAt(*LandingFrame);
  const int exitCode = RunProgram(MachineConfigFor(*options, &host), ShowMain);
  host.ProgramEnded(exitCode);
  if (!host.Landed() && !host.LandsWherePageSays()) {
    PageFail(NeverReachedMessage(*options).c_str());
    return 2;
  }
  PageShowEnded(exitCode);
  // The closing page stays, as it would on the PC's screen, for as long as the page is open.
  for (;;) MachineIdleUntil(MachineNowNs() + kIdleStepNs);
}
