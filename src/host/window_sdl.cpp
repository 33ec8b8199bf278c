// The SDL window. The show runs on its own thread and keeps virtual time in step with
// the wall clock by sleeping at each frame; the main thread owns the window, turns host
// keys into scan codes and presents the newest complete frame.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "host/headless_host.h"
#include "host/indexed_picture.h"
#include "host/picture_fit.h"
#include "host/png_writer.h"
#include "host/sdl_keyboard.h"
#include "host/sharp_scaler.h"
#include "host/stop_signals.h"
#include "host/window.h"
#include "platform/keyboard_controller.h"
#include "video/video_modes.h"

namespace {

constexpr uint64_t kStallNs = 250'000'000;  // further behind than this, the show resumes in real time
// The show runs this far ahead of the wall clock, so that each frame is scaled and ready
// when its moment comes and only the flip is left.
constexpr uint64_t kLeadNs = 16'000'000;
constexpr uint64_t kIdleStepNs = 10'000'000;

uint64_t WallNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

void SleepUntil(uint64_t wallNs) {
  const timespec ts{static_cast<time_t>(wallNs / 1'000'000'000u), static_cast<long>(wallNs % 1'000'000'000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// A frame as the window needs it.
struct Picture {
  IndexedPicture raster;
  int activeWidth = 1;
  int activeHeight = 1;
  std::vector<uint8_t> image;
  int imageWidth = 0;
  int imageHeight = 0;
  uint8_t dac[768] = {};
  std::string scene;
  uint64_t idealWallNs = 0;
};

struct HostKey {
  ScanCode key;
  bool release = false;
};

// What the two threads hand each other.
struct Mailbox {
  std::mutex mutex;
  Picture newest;
  bool fresh = false;
  uint64_t published = 0;
  std::vector<HostKey> keys;
  std::atomic<bool> dismissed{false};  // the window closed, or a key on the closing page
  std::atomic<bool> showEnded{false};  // the program has ended; its closing page is up
};

// Everything the headless host records, plus pacing and publishing frames to the window.
class WindowHost : public HeadlessHost {
 public:
  WindowHost(const HostOptions& hostOptions, Mailbox& box, Uint32 event)
      : HeadlessHost(hostOptions), mailbox(box), frameEvent(event), seeking(!hostOptions.fromScene.empty() && hostOptions.fromScene != "shell"),
        fromScene(hostOptions.fromScene) {}

  bool WantsPixels() const override { return true; }
  bool WantsColours() const override { return true; }
  void ProgramEnded() { programEnded = true; }

  void OnScene(std::string_view name) override {
    HeadlessHost::OnScene(name);
    if (seeking && name == fromScene) seeking = false;
  }

  void OnFrame(const Frame& frame) override {
    if (!programEnded) HeadlessHost::OnFrame(frame);  // the closing page's frames are not the show's
    if (seeking) return;
    const uint64_t ideal = Pace(frame.timeNs);
    Publish(frame, ideal);
    TakeKeys();
  }

 private:
  uint64_t Pace(uint64_t virtualNs) {
    const uint64_t now = WallNs();
    if (!based || now > wallBase + (virtualNs - virtualBase) + kStallNs) {
      based = true;
      wallBase = now;
      virtualBase = virtualNs;
    }
    const uint64_t ideal = wallBase + kLeadNs + (virtualNs - virtualBase);
    SleepUntil(ideal - kLeadNs);
    return ideal;
  }

  void Publish(const Frame& frame, uint64_t ideal) {
    // A picture that did not change needs no presenting: the window still shows it.
    const bool sceneChanged = lastScene != MachineScene();
    if (frame.unchanged && !sceneChanged) return;
    lastScene = std::string(MachineScene());
    {
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      Picture& p = mailbox.newest;
      p.raster.CopyFrom(frame);
      p.activeWidth = std::max(1, frame.activeWidth);
      p.activeHeight = std::max(1, frame.activeHeight);
      p.imageWidth = frame.imageWidth;
      p.imageHeight = frame.imageHeight;
      p.image.assign(frame.image, frame.image + static_cast<size_t>(frame.imageWidth) * frame.imageHeight);
      std::copy(std::begin(frame.dac), std::end(frame.dac), p.dac);
      p.scene = std::string(MachineScene());
      p.idealWallNs = ideal;
      mailbox.fresh = true;
      ++mailbox.published;
    }
    SDL_Event event{};
    event.type = frameEvent;
    SDL_PushEvent(&event);
  }

  void TakeKeys() {
    std::vector<HostKey> keys;
    {
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      keys.swap(mailbox.keys);
    }
    // The keyboard sends what was typed since the last frame, in order, now: the show is
    // already a little ahead of the picture the typist saw.
    for (const HostKey& k : keys) KeyboardKeyEvent(MachineNowNs(), k.key, k.release);
  }

  Mailbox& mailbox;
  Uint32 frameEvent;
  bool seeking;
  bool programEnded = false;
  std::string fromScene;
  bool based = false;
  uint64_t wallBase = 0;
  uint64_t virtualBase = 0;
  std::string lastScene;
};

// The window, its textures and the presentation statistics; main thread only.
class Presenter {
 public:
  Presenter(SDL_Window* w, SDL_Renderer* r, bool nearest) : window(w), renderer(r), nearestFilter(nearest) {}
  ~Presenter() {
    if (source != nullptr) SDL_DestroyTexture(source);
    if (prescaled != nullptr) SDL_DestroyTexture(prescaled);
  }

  // After the window was uncovered or resized: the whole picture again, at once.
  void Repaint(const Picture& p) {
    if (p.raster.pixels.empty()) return;
    scaledFor = Geometry{};
    if (renderer != nullptr) {
      if (DrawWithRenderer(p)) SDL_RenderPresent(renderer);
    } else if (DrawOnSurface(p, nullptr)) {
      SDL_UpdateWindowSurface(window);
    }
  }

  // before: the picture shown last, which the surface holds.
  void Show(const Picture& p, const Picture& before) {
    if (renderer != nullptr) {
      if (!DrawWithRenderer(p)) return;
    } else if (!DrawOnSurface(p, &before.raster)) {
      return;
    }
    // The flip itself takes time (a copy to the X server without a graphics card): start it
    // that much early so that it completes at the frame's moment.
    SleepUntil(p.idealWallNs - std::min(flipNs, p.idealWallNs));
    const uint64_t flipStart = WallNs();
    if (renderer != nullptr) {
      SDL_RenderPresent(renderer);
    } else if (changedRect.h > 0) {
      SDL_UpdateWindowSurfaceRects(window, &changedRect, 1);
    }
    const uint64_t flipEnd = WallNs();
    flipNs = (7 * flipNs + (flipEnd - flipStart)) / 8;
    offsetsNs.push_back(static_cast<int64_t>(flipEnd) - static_cast<int64_t>(p.idealWallNs));
    if (p.scene != title) {
      title = p.scene;
      SDL_SetWindowTitle(window, ("unchained - " + title).c_str());
    }
  }

  // Presentation timing against the frames' ideal times.
  std::string Summary(uint64_t published) const {
    std::vector<int64_t> sorted = offsetsNs;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted.empty() ? 0.0 : static_cast<double>(sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))]) / 1e6; };
    char line[200];
    std::snprintf(line, sizeof line,
                  "%zu frames presented of %llu, off their ideal times by %.2f ms at 1%%, %.2f ms median, %.2f ms at 99%%",
                  sorted.size(), static_cast<unsigned long long>(published), at(0.01), at(0.5), at(0.99));
    return line;
  }

 private:
  static SDL_Rect Fit(const Picture& p, int outWidth, int outHeight) {
    const PictureRect r = FitPicture(p.raster.width, p.raster.height, p.activeWidth, p.activeHeight, outWidth, outHeight);
    return SDL_Rect{r.x, r.y, r.width, r.height};
  }

  // With a graphics card: the picture goes up at its own size and the card scales it.
  bool DrawWithRenderer(const Picture& p) {
    if (!EnsureSource(p.raster.width, p.raster.height)) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(source, nullptr, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < p.raster.height; ++y) p.raster.RowRgb(y, reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch));
    SDL_UnlockTexture(source);
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    const SDL_Rect dest = Fit(p, outWidth, outHeight);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (nearestFilter || !Prescale(p, dest)) {
      SDL_RenderCopy(renderer, source, nullptr, &dest);
    } else {
      SDL_RenderCopy(renderer, prescaled, nullptr, &dest);
    }
    return true;
  }

  // Without a graphics card: scale straight into the window's shared-memory surface, the
  // one copy the X server needs, instead of through a software renderer's textures.
  bool DrawOnSurface(const Picture& p, const IndexedPicture* before) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888) {
      scaledFor = Geometry{};
      return false;
    }
    const SDL_Rect dest = Fit(p, surface->w, surface->h);
    const Geometry geometry{p.raster.width, p.raster.height, dest.x, dest.y, dest.w, dest.h, surface->w, surface->h, surface->pixels};
    const bool sameGeometry = geometry == scaledFor;
    if (!sameGeometry) {
      scaler.Configure(p.raster.width, p.raster.height, dest.w, dest.h, nearestFilter);
      SDL_FillRect(surface, nullptr, 0);
      scaledFor = geometry;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int pitch = surface->pitch / 4;
    uint32_t* at = static_cast<uint32_t*>(surface->pixels) + static_cast<ptrdiff_t>(dest.y) * pitch + dest.x;
    const SharpScaler::Rows rows = scaler.Scale(p.raster, sameGeometry ? before : nullptr, at, pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Only the rows that changed go to the X server.
    changedRect = sameGeometry ? SDL_Rect{dest.x, dest.y + rows.first, dest.w, std::max(0, rows.last - rows.first)}
                               : SDL_Rect{0, 0, surface->w, surface->h};
    return true;
  }

  bool EnsureSource(int w, int h) {
    if (source != nullptr && w == sourceWidth && h == sourceHeight) return true;
    if (source != nullptr) SDL_DestroyTexture(source);
    source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (source == nullptr) return false;
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    sourceWidth = w;
    sourceHeight = h;
    return true;
  }

  // Sharp scaling: whole multiples by nearest, the rest smooth.
  bool Prescale(const Picture& p, const SDL_Rect& dest) {
    const int fx = std::clamp((dest.w + p.raster.width - 1) / p.raster.width, 1, 8);
    const int fy = std::clamp((dest.h + p.raster.height - 1) / p.raster.height, 1, 8);
    const int w = p.raster.width * fx;
    const int h = p.raster.height * fy;
    if (prescaled == nullptr || w != prescaledWidth || h != prescaledHeight) {
      if (prescaled != nullptr) SDL_DestroyTexture(prescaled);
      prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (prescaled == nullptr) return false;
      SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
      prescaledWidth = w;
      prescaledHeight = h;
    }
    SDL_SetRenderTarget(renderer, prescaled);
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    return true;
  }

  struct Geometry {
    int width, height, x, y, w, h, surfaceWidth, surfaceHeight;
    const void* pixels;
    bool operator==(const Geometry&) const = default;
  };

  SDL_Window* window;
  SDL_Renderer* renderer;  // null: the window surface is drawn on directly
  bool nearestFilter;
  SharpScaler scaler;
  Geometry scaledFor{};
  SDL_Rect changedRect{};
  SDL_Texture* source = nullptr;
  int sourceWidth = 0;
  int sourceHeight = 0;
  SDL_Texture* prescaled = nullptr;
  int prescaledWidth = 0;
  int prescaledHeight = 0;
  std::string title;
  std::vector<int64_t> offsetsNs;
  uint64_t flipNs = 0;  // running estimate of SDL_RenderPresent's duration
};

// F12: the frame on screen, as --shot writes it, under the first free name here.
void SaveScreenshot(const Picture& p) {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "unchained-%04d.png", n);
    if (std::filesystem::exists(name)) continue;
    std::string error;
    if (WritePalettePng(name, p.imageWidth, p.imageHeight, p.image.data(), p.dac, &error)) {
      std::printf("%s\n", name);
    } else {
      std::fprintf(stderr, "unchained: %s\n", error.c_str());
    }
    std::fflush(stdout);
    return;
  }
}

bool IsHotkey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  return code == SDL_SCANCODE_F11 || code == SDL_SCANCODE_F12 ||
         (code == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0);
}

void ToggleFullscreen(SDL_Window* window) {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

struct MachineRun {
  int exitCode = 0;
  bool finishedOk = true;
  std::string error;
};

// The machine's thread: the show, then its closing page until dismissed.
void RunMachine(const HostOptions& options, void (*program)(), WindowHost& host, Mailbox& mailbox, MachineRun& run,
                Uint32 finishedEvent) {
  MachineConfig config;
  if (options.machine != nullptr) config.profile = options.machine;
  if (options.timeOfDayGiven) config.startTimeOfDayCs = options.timeOfDayCs;
  config.commandTail = options.commandTail.empty() ? "" : " " + options.commandTail;
  config.host = &host;
  VideoStartup();
  run.exitCode = RunProgram(config, program);
  if (StopSignalExit() != 0) run.exitCode = StopSignalExit();
  host.ProgramEnded();
  mailbox.showEnded = true;
  while (!mailbox.dismissed && StopSignalExit() == 0) MachineIdleUntil(MachineNowNs() + kIdleStepNs);
  // An interrupted run writes no output: what it made is discarded with the host.
  run.finishedOk = StopSignalExit() != 0 || host.Finish(run.exitCode, &run.error);
  SDL_Event event{};
  event.type = finishedEvent;
  SDL_PushEvent(&event);
}

struct SdlSession {
  ~SdlSession() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

// Whether the renderer's OpenGL is a software rasterizer (no graphics driver, a virtual display).
bool RasterizesOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string_view rendererName(reinterpret_cast<const char*>(name));
  return rendererName.find("llvmpipe") != std::string_view::npos || rendererName.find("softpipe") != std::string_view::npos ||
         rendererName.find("Software") != std::string_view::npos;
}

bool OpenWindow(const HostOptions& options, SdlSession& sdl, std::string* error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // Power-on is the text mode: 738x414 raster pixels around a 720x400 active area.
  const int width = static_cast<int>(std::lround(320.0 * options.scale * 738 / 720));
  const int height = static_cast<int>(std::lround(240.0 * options.scale * 414 / 400));
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  sdl.window = SDL_CreateWindow("unchained", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (sdl.window != nullptr) {
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  }
  if (sdl.renderer != nullptr && RasterizesOnTheCpu(sdl.renderer)) {
    // OpenGL drawn by the processor costs more than scaling into the window's own
    // shared-memory surface; keep a software renderer only where that surface won't do.
    SDL_DestroyRenderer(sdl.renderer);
    sdl.renderer = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (surface != nullptr && surface->format->format == SDL_PIXELFORMAT_RGB888) return true;
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (sdl.renderer == nullptr) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  return true;
}

// Main thread: returns when the machine's thread has finished.
void EventLoop(SdlSession& sdl, Presenter& presenter, Mailbox& mailbox, Uint32 frameEvent, Uint32 finishedEvent) {
  Picture shown;
  Picture before;
  for (;;) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 100)) continue;
    if (e.type == finishedEvent) return;
    if (e.type == frameEvent) {
      {
        std::lock_guard<std::mutex> lock(mailbox.mutex);
        if (!mailbox.fresh) continue;
        std::swap(before, shown);
        std::swap(shown, mailbox.newest);
        mailbox.fresh = false;
      }
      presenter.Show(shown, before);
    } else if (e.type == SDL_WINDOWEVENT &&
               (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      presenter.Repaint(shown);
    } else if (e.type == SDL_QUIT) {
      mailbox.dismissed = true;
      MachineRequestStop(0);
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      const SDL_KeyboardEvent& key = e.key;
      if (IsHotkey(key)) {
        if (e.type == SDL_KEYDOWN && !key.repeat) {
          if (key.keysym.scancode == SDL_SCANCODE_F12) {
            SaveScreenshot(shown);
          } else {
            ToggleFullscreen(sdl.window);
          }
        }
        continue;
      }
      if (mailbox.showEnded && e.type == SDL_KEYDOWN) mailbox.dismissed = true;
      const std::optional<ScanCode> pc = PcScanCode(key.keysym.scancode);
      if (!pc) continue;
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      mailbox.keys.push_back({*pc, e.type == SDL_KEYUP});
    }
  }
}

}  // namespace

// The module's entry point (see window_module.cpp): RunWindowed's contract.
extern "C" int UnchainedRunWindowed(const HostOptions& options, void (*program)(), std::string* error) {
  // Ours before SDL's: SDL installs its own only where a signal has none.
  CatchStopSignals();
  SdlSession sdl;
  if (!OpenWindow(options, sdl, error)) {
    ReleaseStopSignals();
    return 2;
  }
  const Uint32 frameEvent = SDL_RegisterEvents(2);
  const Uint32 finishedEvent = frameEvent + 1;
  Mailbox mailbox;
  WindowHost host(options, mailbox, frameEvent);
  if (!host.Open(error)) {
    ReleaseStopSignals();
    return 2;
  }
  Presenter presenter(sdl.window, sdl.renderer, options.nearestFilter);
  MachineRun run;
  std::thread machine([&] { RunMachine(options, program, host, mailbox, run, finishedEvent); });
  EventLoop(sdl, presenter, mailbox, frameEvent, finishedEvent);
  machine.join();
  ReleaseStopSignals();
  std::fprintf(stderr, "unchained: %s\n", presenter.Summary(mailbox.published).c_str());
  if (!run.finishedOk) {
    *error = run.error;
    return 2;
  }
  return run.exitCode;
}
