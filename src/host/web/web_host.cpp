// The show's busy-waits never return to the browser by themselves, so the build uses
// Asyncify: at each frame the host may suspend the whole call stack, let the page run (draw,
// take input) and resume where it stopped. One yield point per frame keeps the show's code
// as it is and costs less than moving the machine to a worker, which would need shared
// memory and cross-origin isolation headers a plain static server does not send.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "host/headless/frame_log.h"
#include "host/web/web_slices.h"
#include "platform/inspection.h"

namespace {

constexpr double kStallMs = 250;  // further behind than this (a hidden tab), the show resumes in real time

// The show's newest frame, for the page to present: frame number goes on screen at atMs on the
// page's clock (negative: at once); rows first to last (exclusive) of its picture differ from
// the frame staged before, none when it looks the same.
EM_JS(void, PageStagePicture, (const uint32_t* rgba, int width, int height, int activeX, int activeY, int activeWidth,
                               int activeHeight, int first, int last, double number, double atMs), {
  Module.unchainedPage.stage(rgba, width, height, activeX, activeY, activeWidth, activeHeight, first, last, number, atMs);
});

// The inspector's view, for the page to draw beside the picture.
EM_JS(void, PageStageInspector, (const uint32_t* rgba, int width, int height),
      { Module.unchainedPage.stageInspector(rgba, width, height); });

// A new frame's state for the inspector at most this often.
constexpr double kInspectEveryMs = 300;

// Suspends the program until the page's next refresh, which pauses with the tab; the page
// presents that refresh once the program waits again, with every frame due by then staged.
EM_ASYNC_JS(void, PageWaitForAnimationFrame, (), { await Module.unchainedPage.nextRefresh(); });

// Suspends the program at a frame it holds at (landed, or paused) until the page says what next.
EM_ASYNC_JS(void, PageHold, (double frame, double timeNs), { await Module.unchainedPage.hold(frame, timeNs); });

// A key typed at a frame, as a key script's entry (NAME@fN).
EM_JS(void, PageKeyTyped, (const char* entry, double frame),
      { Module.unchainedPage.keyTyped(UTF8ToString(entry), frame); });

// A shot at the moment picks the frame to land on: frame 0 where there is none.
std::vector<ShotRequest> LandingShot(const HostOptions& options) {
  ShotRequest shot;
  shot.when.kind = When::Kind::Frame;
  if (const std::optional<When> when = WatchingStart(options); when && when->kind != When::Kind::BeforeStart) shot.when = *when;
  return {shot};
}

double VirtualMs(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

WebHost::WebHost(const HostOptions& options, uint64_t framesToLog)
    : schedule(options.keys, {}),
      start({}, LandingShot(options)),
      logFrames(framesToLog),
      fast(options.headless),
      inspecting(options.inspect) {
  if (options.at) {
    schedule.BeginAt(*options.at, options.atText);
  } else if (!options.fromScene.empty()) {
    schedule.BeginAt(options.fromScene);
  }
}

void WebHost::OnPowerOn() {
  schedule.PowerOn();
  start.PowerOn();
  if (inspecting) InspectActivity(true);
}

void WebHost::OnScene(std::string_view name) {
  if (programEnded) return;
  schedule.SceneStarted(name, MachineNowNs());
  start.SceneStarted(name, MachineNowNs());
}

void WebHost::OnSceneFrame(uint32_t iteration) {
  schedule.SceneIteration(MachineScene(), iteration, MachineNowNs());
  start.SceneIteration(MachineScene(), iteration, MachineNowNs());
}

void WebHost::OnFrame(const Frame& frame) {
  TypeKeys(frame.number);
  const bool landing = !landed && LandsOn(frame);
  if (!programEnded) {
    frames = frame.number + 1;
    if (schedule.Keeps(frame.number, frame.timeNs) && loggedFrames < logFrames) {
      AppendFrameLogLine(&logText, FrameLogLineOf(frame, MachineScene(), MachineSceneFrame()));
      ++loggedFrames;
    }
    schedule.FrameShown(frame.number, MachineNowNs());
    start.FrameShown(frame.number, MachineNowNs());
  }
  if (!landed && !landing) {
    YieldAfterSlice();
    return;
  }
  if (landing) {
    landed = true;
    going = false;
  }
  const bool holds = Holds();
  StagePicture(frame, holds ? -1 : MomentMs(frame.timeNs));
  if (inspecting && (holds || emscripten_get_now() >= inspectedMs + kInspectEveryMs)) {
    inspectedMs = emscripten_get_now();
    inspected = TakeInspectorSnapshot(frame);
    StageInspector();
  }
  if (holds && !Hold(frame)) return;
  Pace(frame.timeNs);
}

bool WebHost::LandsOn(const Frame& frame) {
  if (programEnded) return true;
  if (landAt) return frame.number >= *landAt;
  return !start.ShotsOf(frame.number, frame.timeNs).empty();
}

bool WebHost::Hold(const Frame& frame) {
  heldLine.clear();
  AppendFrameLogLine(&heldLine, FrameLogLineOf(frame, MachineScene(), MachineSceneFrame()));
  while (landed && Holds()) PageHold(static_cast<double>(frame.number), static_cast<double>(frame.timeNs));
  heldLine.clear();
  stepping = false;
  based = false;
  return landed;
}

void WebHost::TypeKey(const std::string& name) { namedKeys.push_back(name); }

void WebHost::AddKeys(const std::vector<KeyScriptEntry>& script) {
  for (const KeyScriptEntry& key : script) schedule.AddKey(key);
}

void WebHost::LandAt(uint64_t frame) {
  landAt = frame;
  if (landed && frame + 1 > frames) landed = false;
}

void WebHost::Go(bool pausedThere) {
  going = true;
  paused = pausedThere;
}

void WebHost::Pause() { paused = true; }

void WebHost::Resume() { paused = false; }

void WebHost::Step() { stepping = true; }

// Keys typed on the page go to the keyboard at this frame, as NAME@fN in a script would.
void WebHost::TypeKeys(uint64_t frame) {
  if (programEnded) namedKeys.clear();
  for (const std::string& name : namedKeys) {
    const std::string entry = name + "@f" + std::to_string(frame);
    std::string error;
    std::optional<std::vector<KeyScriptEntry>> parsed = ParseKeyScript(entry, &error);
    if (!parsed) continue;
    schedule.AddKey(std::move(parsed->front()));
    PageKeyTyped(entry.c_str(), static_cast<double>(frame));
  }
  namedKeys.clear();
}

void WebHost::ProgramEnded(int exitCode) {
  if (logFrames > 0) {
    FrameLogEnd end = FrameLogEndOf(exitCode, MachineConsoleState());
    end.from = schedule.BeginText();
    AppendFrameLogEnd(&logText, end);
  }
  programEnded = true;
  fast = false;
}

void WebHost::StagePicture(const Frame& frame, double atMs) {
  if (frame.unchanged && staged) {
    PageStagePicture(rgba.data(), stagedWidth, stagedHeight, stagedActive[0], stagedActive[1], stagedActive[2],
                     stagedActive[3], 0, 0, static_cast<double>(frame.number), atMs);
    return;
  }
  const size_t pixels = static_cast<size_t>(frame.rasterWidth) * frame.rasterHeight;
  const bool sameSize = staged && rgba.size() == pixels && stagedWidth == frame.rasterWidth;
  rgba.resize(pixels);
  int first = frame.rasterHeight;
  int last = 0;
  for (int y = 0; y < frame.rasterHeight; ++y) {
    const uint8_t* row = frame.raster + static_cast<size_t>(y) * frame.rasterStride;
    const uint32_t* colours = frame.LineColours(y);
    uint32_t* out = &rgba[static_cast<size_t>(y) * frame.rasterWidth];
    bool changed = !sameSize;
    for (int x = 0; x < frame.rasterWidth; ++x) {
      const uint32_t c = colours[row[x]];  // 0x00RRGGBB; the canvas wants the bytes R, G, B, A
      const uint32_t pixel = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
      changed |= out[x] != pixel;
      out[x] = pixel;
    }
    if (!changed) continue;
    first = std::min(first, y);
    last = y + 1;
  }
  staged = true;
  stagedWidth = frame.rasterWidth;
  stagedHeight = frame.rasterHeight;
  stagedActive = {frame.activeX, frame.activeY, frame.activeWidth, frame.activeHeight};
  PageStagePicture(rgba.data(), frame.rasterWidth, frame.rasterHeight, frame.activeX, frame.activeY, frame.activeWidth,
                   frame.activeHeight, std::min(first, last), last, static_cast<double>(frame.number), atMs);
}

double WebHost::MomentMs(uint64_t virtualNs) {
  if (fast) return -1;
  const double now = emscripten_get_now();
  if (!based || now > pageBaseMs + VirtualMs(virtualNs - virtualBaseNs) + kStallMs) {
    based = true;
    pageBaseMs = now;
    virtualBaseNs = virtualNs;
  }
  return pageBaseMs + VirtualMs(virtualNs - virtualBaseNs);
}

void WebHost::StageInspector() {
  if (!inspected) return;
  const RgbPicture view = InspectorView(*inspected, inspectorOptions);
  inspectorRgba.resize(view.pixels.size());
  for (size_t i = 0; i < view.pixels.size(); ++i) {
    const uint32_t c = view.pixels[i];  // 0x00RRGGBB; the canvas wants the bytes R, G, B, A
    inspectorRgba[i] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }
  PageStageInspector(inspectorRgba.data(), view.width, view.height);
}

void WebHost::InspectorPointer(int x, int y, bool click) {
  const InspectorLayout layout = InspectorLayoutFor(inspectorOptions);
  const std::optional<unsigned> entry = InspectorDacEntryAt(layout, x, y);
  inspectorOptions.hoveredDacEntry = entry ? static_cast<int>(*entry) : -1;
  const bool onMemory = x >= layout.memoryX && x < layout.memoryX + layout.memoryWidth && y >= layout.memoryY &&
                        y < layout.memoryY + InspectorLayout::kMemoryRows;
  if (click && onMemory) inspectorOptions.planesSideBySide = !inspectorOptions.planesSideBySide;
  StageInspector();
}

void WebHost::Pace(uint64_t virtualNs) {
  if (fast) {
    if (YieldAfterSlice()) based = false;
    return;
  }
  // The show runs on as soon as the frame's moment has come.
  while (MomentMs(virtualNs) > emscripten_get_now()) PageWaitForAnimationFrame();
}
