// The SDL window. The show runs on its own thread and keeps virtual time in step with
// the wall clock by sleeping at each frame; it draws each new frame on the window's canvas
// and, on X11, shows it too, so that a frame costs one wake-up. The main thread owns the
// window: it sleeps until an event comes, turns host keys into scan codes, and shows the
// frames that need it (those of a graphics card, or of a display that takes them only from
// the main thread).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/cli/machine_config.h"
#include "host/common/inspector_snapshot.h"
#include "host/common/picture_fit.h"
#include "host/common/stop_signals.h"
#include "host/headless/headless_host.h"
#include "host/headless/png_writer.h"
#include "host/window/host_refresh.h"
#include "host/window/inspector_feed.h"
#include "host/window/inspector_window.h"
#include "host/window/refresh_presenter.h"
#include "host/window/screenshot_file.h"
#include "host/window/sdl_keyboard.h"
#include "host/window/timeline_window.h"
#include "host/window/wall_clock.h"
#include "host/window/window.h"
#include "host/window/window_painter.h"
#include "host/window/x11_canvas.h"
#include "platform/keyboard_controller.h"
#include "video/video_modes.h"

namespace {

// The show runs this far ahead of the wall clock, so that each frame is scaled and ready
// when its moment comes and only the flip is left.
constexpr uint64_t kLeadNs = 16'000'000;
// Shown on the display's refreshes, a frame is made this long before its moment, so that the
// refreshes before that moment, which show the frames before it, are not yet past: longer
// than a frame of the slowest mode.
constexpr uint64_t kRefreshLeadNs = 20'000'000;
// Where the machine shows its frames itself, it wakes this much earlier than its estimate
// of drawing and flipping a frame, to absorb the estimate's error.
constexpr uint64_t kDrawMarginNs = 500'000;
// A frame ready less than this before its flip is flipped at once: another wake-up would cost
// more than the moment is worth.
constexpr uint64_t kFlipEarlyNs = 1'000'000;
constexpr uint64_t kIdleStepNs = 10'000'000;
// How long a frame waits for the window to show the one before, before the show goes on without it.
constexpr auto kShowWait = std::chrono::milliseconds(100);
// The window's thread sleeps until an event or the machine wakes it, and at the latest after this.
constexpr int kWindowWakeMs = 250;

// F12's picture: a frame's image at the mode's own size, and its colours.
struct Screenshot {
  std::vector<uint8_t> image;
  int width = 0;
  int height = 0;
  int scale = 1;  // --shot-scale
  uint8_t dac[768] = {};
};

struct HostKey {
  ScanCode key;
  bool release = false;
};

// A frame drawn on the canvas, waiting for its moment to be shown.
struct DrawnFrame {
  PictureRect changed;  // the canvas area drawn
  int width = 0;        // the raster's size and its active area's, for a one-to-one canvas
  int height = 0;
  int activeWidth = 1;
  int activeHeight = 1;
  uint64_t idealWallNs = 0;
  const uint32_t* pixels = nullptr;  // for a one-to-one canvas: the picture, if not the painter's own
};

// What the two threads hand each other. The machine draws each new frame on the canvas the
// window lends it, where the frame's buffers are, and shows it, or hands it to the window's
// thread to show and waits to draw the next until it is on screen.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable changed;  // drawn, shown, lent
  Canvas canvas;
  bool canvasLent = false;          // the machine may draw (on the canvas, or one to one)
  bool paintEverything = true;      // the canvas is new or was cleared
  bool drawing = false;             // and, where the machine shows its frames, flipping
  std::optional<DrawnFrame> drawn;  // on the canvas, for the window's thread to show
  bool screenshotWanted = false;    // F12: the next frame goes to a file too
  std::optional<Screenshot> screenshot;
  bool inspecting = false;          // Tab: the inspector's window is open
  std::optional<InspectorSnapshot> inspected;  // a frame's state, for it
  std::string title;                // a new scene's name, for the title bar
  bool machineFinished = false;
  uint64_t published = 0;
  std::vector<HostKey> keys;
  std::atomic<bool> dismissed{false};  // the window closed, or a key on the closing page
  std::atomic<bool> showEnded{false};  // the program has ended; its closing page is up

  // Has the window's thread look at the mailbox.
  static void WakeWindow() {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  }
};

// The window, its canvas and textures, and the presentation statistics. The canvas is lent
// and taken back on the main thread; frames are shown on one thread only: the machine's
// with a canvas of our own on the X display, else the main thread (SDL's window surface and
// a graphics card's renderer want it).
class Presenter {
 public:
  // measures: where the frames go on the display's refreshes and presents wait for them, what learns their rate.
  Presenter(SDL_Window* w, SDL_Renderer* r, X11Canvas* x, const WindowPainter& p, bool nearest, PictureAspect pictureAspect,
            HostRefresh* measures)
      : window(w), renderer(r), x11(x), painter(p), nearestFilter(nearest), aspect(pictureAspect), vsync(measures) {}
  ~Presenter() {
    if (source != nullptr) SDL_DestroyTexture(source);
    if (prescaled != nullptr) SDL_DestroyTexture(prescaled);
  }

  bool ShowsFromAnyThread() const { return x11 != nullptr; }
  // Before the machine draws on the canvas again: the last flip has been read from it.
  void BeforeDrawing() {
    if (x11 != nullptr) x11->WaitShown(static_cast<int>(kShowWait.count()));
  }

  // Lends the machine a canvas for the window as it is now (at the start, and after it was
  // resized or uncovered): everything is drawn again on it.
  void Lend(Mailbox& mailbox) {
    std::unique_lock<std::mutex> lock(mailbox.mutex);
    if (!Reclaim(mailbox, lock)) return;
    Canvas canvas;
    if (x11 != nullptr) {
      canvas = x11->Fit();
      if (canvas.pixels == nullptr) return;
    } else if (renderer == nullptr) {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888) return;
      canvas = Canvas{static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
    }
    mailbox.canvas = canvas;
    mailbox.canvasLent = true;
    mailbox.paintEverything = true;
  }

  // Takes the canvas back before the window changes under it; a frame drawn on it is dropped.
  static bool Reclaim(Mailbox& mailbox, std::unique_lock<std::mutex>& lock) {
    if (!mailbox.changed.wait_for(lock, kShowWait, [&] { return !mailbox.drawing; })) return false;
    mailbox.canvasLent = false;
    mailbox.drawn.reset();
    mailbox.changed.notify_all();
    return true;
  }

  void Show(const DrawnFrame& f) {
    if (renderer != nullptr && !DrawWithRenderer(f)) return;
    // The flip itself takes time (a copy to the X server without a graphics card): start it
    // that much early so that it completes at the frame's moment.
    // A present that waits for the refresh is started within the refresh interval before it.
    const uint64_t early = vsync != nullptr ? vsync->PeriodNs() / 2 : flipNs;
    const uint64_t flipAt = f.idealWallNs - std::min(early, f.idealWallNs);
    if (flipAt > WallNs() + kFlipEarlyNs) SleepUntil(flipAt);
    const uint64_t flipStart = WallNs();
    if (renderer != nullptr) {
      SDL_RenderPresent(renderer);
    } else if (x11 != nullptr) {
      x11->Show(f.changed);
    } else if (f.changed.height > 0) {
      const SDL_Rect rect{f.changed.x, f.changed.y, f.changed.width, f.changed.height};
      SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    }
    const uint64_t flipEnd = WallNs();
    if (vsync != nullptr) vsync->Presented(flipEnd);
    flipNs = (7 * flipNs + (flipEnd - flipStart)) / 8;
    offsetsNs.push_back(static_cast<int64_t>(flipEnd) - static_cast<int64_t>(f.idealWallNs));
  }

  // Running estimate of a flip's duration.
  uint64_t FlipNs() const { return flipNs; }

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
  // With a graphics card: the picture goes up at its own size and the card scales it.
  bool DrawWithRenderer(const DrawnFrame& f) {
    const int width = f.width;
    const int height = f.height;
    if (!EnsureSource(width, height)) return false;
    if (SDL_UpdateTexture(source, nullptr, f.pixels != nullptr ? f.pixels : painter.Native(), width * 4) != 0) return false;
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    const PictureRect fit = FitPicture(width, height, f.activeWidth, f.activeHeight, outWidth, outHeight, aspect);
    const SDL_Rect dest{fit.x, fit.y, fit.width, fit.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (nearestFilter || !Prescale(width, height, dest)) {
      SDL_RenderCopy(renderer, source, nullptr, &dest);
    } else {
      SDL_RenderCopy(renderer, prescaled, nullptr, &dest);
    }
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
  bool Prescale(int width, int height, const SDL_Rect& dest) {
    const int fx = std::clamp((dest.w + width - 1) / width, 1, 8);
    const int fy = std::clamp((dest.h + height - 1) / height, 1, 8);
    const int w = width * fx;
    const int h = height * fy;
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

  SDL_Window* window;
  SDL_Renderer* renderer;  // null: the machine draws on the window's canvas directly
  X11Canvas* x11;          // null: the canvas is SDL's window surface
  const WindowPainter& painter;  // its one-to-one canvas, read while a drawn frame waits
  bool nearestFilter;
  PictureAspect aspect;
  SDL_Texture* source = nullptr;
  int sourceWidth = 0;
  int sourceHeight = 0;
  SDL_Texture* prescaled = nullptr;
  int prescaledWidth = 0;
  int prescaledHeight = 0;
  HostRefresh* vsync;  // null: presents do not wait for the display's refresh
  std::vector<int64_t> offsetsNs;
  uint64_t flipNs = 0;  // running estimate of the flip's duration
};

// Everything the headless host records, plus pacing, drawing and showing frames for the window.
class WindowHost : public HeadlessHost {
 public:
  // shows: the presenter, where the machine shows its frames itself; null where it hands
  // them to the window's thread. onRefreshes: for --present nearest and blend, null for exact.
  WindowHost(const HostOptions& hostOptions, Mailbox& box, WindowPainter& windowPainter, Presenter* shows,
             RefreshPresenter* onRefreshes)
      : HeadlessHost(hostOptions), mailbox(box), painter(windowPainter), presenter(shows), refreshes(onRefreshes),
        seeking(!hostOptions.fromScene.empty() && hostOptions.fromScene != "shell"), fromScene(hostOptions.fromScene),
        shotScale(hostOptions.shotScale), inspector(!hostOptions.inspectShots.empty()) {}

  bool WantsPixels() const override { return true; }
  bool WantsColours() const override { return true; }
  bool WantsImage(const Frame& frame) const override {
    if (HeadlessHost::WantsImage(frame)) return true;
    std::lock_guard<std::mutex> lock(mailbox.mutex);
    return mailbox.screenshotWanted;
  }
  void ProgramEnded() { programEnded = true; }

  void OnScene(std::string_view name) override {
    HeadlessHost::OnScene(name);
    if (seeking && name == fromScene) seeking = false;
  }

  void OnFrame(const Frame& frame) override {
    if (!programEnded) HeadlessHost::OnFrame(frame);  // the closing page's frames are not the show's
    if (seeking) return;
    const uint64_t ideal = Pace(frame.timeNs);
    if (refreshes != nullptr) ShowRefreshesBefore(ideal);
    Draw(frame, ideal);
    Inspect(frame);
    TakeKeys();
  }

 private:
  uint64_t Pace(uint64_t virtualNs) {
    const uint64_t ideal = pacer.WallFor(virtualNs) + kLeadNs;
    // Shown here, a frame wakes the machine once: just in time to be drawn and flipped.
    const uint64_t lead = refreshes != nullptr  ? kRefreshLeadNs
                          : presenter != nullptr ? std::min(kLeadNs, drawNs + presenter->FlipNs() + kDrawMarginNs)
                                                 : kLeadNs;
    SleepUntil(ideal - lead);
    return ideal;
  }

  void Draw(const Frame& frame, uint64_t ideal) {
    const bool sceneChanged = lastScene != MachineScene();
    std::unique_lock<std::mutex> lock(mailbox.mutex);
    // A picture that did not change needs no drawing: the window still shows it.
    if (frame.unchanged && !sceneChanged && !mailbox.screenshotWanted && !mailbox.paintEverything && !behind) return;
    bool wake = false;
    if (mailbox.screenshotWanted && frame.image != nullptr) {
      TakeScreenshot(frame);
      wake = true;
    }
    behind = !mailbox.canvasLent || !LastShown(lock);
    if (!behind) {
      Paint(frame, ideal, lock);
      // The title names the scene of the frame shown.
      if (sceneChanged) {
        lastScene = std::string(MachineScene());
        mailbox.title = lastScene;
      }
      wake = wake || sceneChanged || presenter == nullptr;
    }
    lock.unlock();
    if (wake) Mailbox::WakeWindow();
  }

  // Handed to the window's thread, the last frame must be on screen before this one is
  // drawn over it; a window that does not show it in time misses this one, and the show
  // goes on without waiting for it again until it has caught up.
  bool LastShown(std::unique_lock<std::mutex>& lock) {
    if (presenter != nullptr) return true;
    windowStuck = !mailbox.changed.wait_for(lock, windowStuck ? std::chrono::milliseconds(0) : kShowWait,
                                            [&] { return !mailbox.drawn; });
    return !windowStuck;
  }

  // With the canvas lent: draws the frame on it and shows it, or hands it over.
  void Paint(const Frame& frame, uint64_t ideal, std::unique_lock<std::mutex>& lock) {
    const Canvas canvas = mailbox.canvas;
    const bool everything = mailbox.paintEverything;
    mailbox.paintEverything = false;
    mailbox.drawing = true;
    lock.unlock();
    if (presenter != nullptr) presenter->BeforeDrawing();
    const uint64_t start = WallNs();
    const DrawnFrame drawn{painter.Paint(frame, DrawingCanvas(canvas), everything), frame.rasterWidth, frame.rasterHeight,
                           std::max(1, frame.activeWidth), std::max(1, frame.activeHeight), ideal};
    drawNs = (7 * drawNs + (WallNs() - start)) / 8;
    if (refreshes != nullptr) {
      Keep(canvas, drawn, everything);
    } else if (presenter != nullptr) {
      presenter->Show(drawn);
    }
    lock.lock();
    mailbox.drawing = false;
    if (presenter == nullptr && refreshes == nullptr) mailbox.drawn = drawn;
    ++mailbox.published;
    mailbox.changed.notify_all();
  }

  // The canvas the painter draws on: the one lent (or its own, one to one), but where each
  // frame is kept to be mixed on the lent one.
  Canvas DrawingCanvas(const Canvas& lent) {
    if (refreshes == nullptr || lent.pixels == nullptr || !refreshes->KeepsPictures()) return lent;
    drawnPixels.resize(static_cast<size_t>(lent.width) * lent.height);
    return Canvas{drawnPixels.data(), lent.width, lent.height, lent.width};
  }

  void Keep(const Canvas& lent, const DrawnFrame& drawn, bool everything) {
    if (everything) refreshes->Restart();
    const Canvas painted = DrawingCanvas(lent);
    if (painted.pixels != nullptr) {
      refreshes->Keep(painted.pixels, painted.width, painted.height, painted.pitch, drawn.changed, drawn.idealWallNs);
    } else {
      const PictureRect all{0, 0, drawn.width, drawn.height};
      refreshes->Keep(painter.Native(), drawn.width, drawn.height, drawn.width, everything ? all : drawn.changed,
                      drawn.idealWallNs);
    }
    lastDrawn = drawn;
  }

  // The refreshes that come before the frame at momentNs, each shown at its moment: by the
  // machine, or handed to the window's thread as a frame is.
  void ShowRefreshesBefore(uint64_t momentNs) {
    for (const uint64_t at : refreshes->RefreshesBefore(momentNs, WallNs())) {
      std::unique_lock<std::mutex> lock(mailbox.mutex);
      // A canvas new since the frames were kept has them drawn again first.
      if (!mailbox.canvasLent || mailbox.paintEverything || !LastShown(lock)) return;
      const Canvas lent = mailbox.canvas;
      mailbox.drawing = true;
      lock.unlock();
      if (presenter != nullptr) presenter->BeforeDrawing();
      DrawnFrame shown = lastDrawn;
      shown.idealWallNs = at;
      shown.changed = refreshes->Compose(at, ComposingCanvas(lent));
      if (lent.pixels == nullptr && refreshes->KeepsPictures()) shown.pixels = composedPixels.data();
      const bool any = shown.changed.width > 0 && shown.changed.height > 0;
      if (any && presenter != nullptr) presenter->Show(shown);
      lock.lock();
      mailbox.drawing = false;
      if (any && presenter == nullptr) mailbox.drawn = shown;
      mailbox.changed.notify_all();
      lock.unlock();
      if (any && presenter == nullptr) Mailbox::WakeWindow();
    }
  }

  // Where a refresh's picture is composed: the lent canvas, or one to one, the painter's own
  // picture (the frame on screen) or a mix beside it.
  Canvas ComposingCanvas(const Canvas& lent) {
    if (lent.pixels != nullptr || !refreshes->KeepsPictures()) return lent;
    composedPixels.resize(static_cast<size_t>(lastDrawn.width) * lastDrawn.height);
    return Canvas{composedPixels.data(), lastDrawn.width, lastDrawn.height, lastDrawn.width};
  }

  void Inspect(const Frame& frame) {
    bool open = false;
    {
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      open = mailbox.inspecting;
    }
    inspector.Follow(open, frame.number + 1);
    if (!inspector.Due(frame.number, false, WallNs())) return;
    InspectorSnapshot snapshot = TakeInspectorSnapshot(frame);
    {
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      mailbox.inspected = std::move(snapshot);
    }
    Mailbox::WakeWindow();
  }

  void TakeScreenshot(const Frame& frame) {
    Screenshot& shot = mailbox.screenshot.emplace();
    shot.width = frame.imageWidth;
    shot.height = frame.imageHeight;
    shot.scale = shotScale;
    shot.image.assign(frame.image, frame.image + static_cast<size_t>(frame.imageWidth) * frame.imageHeight);
    std::copy(std::begin(frame.dac), std::end(frame.dac), shot.dac);
    mailbox.screenshotWanted = false;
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
  WindowPainter& painter;
  Presenter* presenter;
  RefreshPresenter* refreshes;
  DrawnFrame lastDrawn;                 // the frame kept last
  std::vector<uint32_t> drawnPixels;    // the frame drawn, where it is kept to be mixed
  std::vector<uint32_t> composedPixels;  // one to one, a refresh's mix
  bool seeking;
  bool programEnded = false;
  bool behind = false;       // the last frame that changed was not drawn
  bool windowStuck = false;  // the window's thread did not show a frame in time
  std::string fromScene;
  int shotScale = 1;
  WallPacer pacer;
  uint64_t drawNs = 0;  // running estimate of drawing a frame
  std::string lastScene;
  InspectorFeed inspector;
};

bool IsHotkey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  return code == SDL_SCANCODE_F11 || code == SDL_SCANCODE_F12 || code == SDL_SCANCODE_TAB ||
         (code == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0);
}

void ToggleFullscreen(SDL_Window* window) {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

struct MachineRun {
  int exitCode = 0;
  bool refused = false;  // the show's own non-zero exit: the start guard's
  bool finishedOk = true;
  std::string error;
};

// The machine's thread: the show, its outputs completed, then its closing page until dismissed.
void RunMachine(const HostOptions& options, void (*program)(), WindowHost& host, Mailbox& mailbox, MachineRun& run) {
  VideoStartup();
  run.exitCode = RunProgram(MachineConfigFor(options, &host), program);
  run.refused = run.exitCode != 0 && StopSignalExit() == 0;
  host.ProgramEnded();
  mailbox.showEnded = true;
  // The outputs are whole when the show ends, whatever ends its page; a run that a signal cut
  // short writes none: what it made is discarded with the host.
  if (StopSignalExit() == 0) run.finishedOk = host.Finish(run.exitCode, &run.error);
  while (!mailbox.dismissed && StopSignalExit() == 0) MachineIdleUntil(MachineNowNs() + kIdleStepNs);
  if (StopSignalExit() != 0) run.exitCode = StopSignalExit();
  {
    std::lock_guard<std::mutex> lock(mailbox.mutex);
    mailbox.machineFinished = true;
  }
  Mailbox::WakeWindow();
}

struct SdlSession {
  ~SdlSession() {
    x11.reset();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<X11Canvas> x11;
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
  // The CRT look is drawn by the processor, on a canvas of the window's size.
  if (sdl.renderer != nullptr && (options.look == PictureLook::Crt || RasterizesOnTheCpu(sdl.renderer))) {
    // OpenGL drawn by the processor costs more than scaling into a shared-memory image
    // (our own, else the window's surface); a software renderer only where neither will do.
    SDL_DestroyRenderer(sdl.renderer);
    sdl.renderer = nullptr;
    sdl.x11 = X11Canvas::Open(sdl.window);
    if (sdl.x11 != nullptr) return true;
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

// The refresh rate of the window's display mode; 0 where it is not known.
double DisplayHz(SDL_Window* window) {
  SDL_DisplayMode mode{};
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 ? mode.refresh_rate : 0;
}

// Whether the renderer's presents wait for the display's refresh.
bool PresentsOnRefresh(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

// Tab: opens or closes the inspector's window.
void ToggleInspector(InspectorWindow& inspector, SDL_Window* show, Mailbox& mailbox) {
  if (inspector.IsOpen()) {
    inspector.Close();
  } else {
    inspector.Open(show);
  }
  std::lock_guard<std::mutex> lock(mailbox.mutex);
  mailbox.inspecting = inspector.IsOpen();
}

void HandleEvent(const SDL_Event& e, SdlSession& sdl, Presenter& presenter, Mailbox& mailbox, InspectorWindow& inspector) {
  if (inspector.HandleEvent(e)) {
    if (!inspector.IsOpen()) {
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      mailbox.inspecting = false;
    }
    return;
  }
  if (e.type == SDL_WINDOWEVENT &&
      (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    presenter.Lend(mailbox);
  } else if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
    // With the inspector open, closing the show's window is not the last window's close.
    mailbox.dismissed = true;
    MachineRequestStop(0);
  } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    const SDL_KeyboardEvent& key = e.key;
    if (IsHotkey(key)) {
      if (e.type == SDL_KEYDOWN && !key.repeat) {
        if (key.keysym.scancode == SDL_SCANCODE_F12) {
          std::lock_guard<std::mutex> lock(mailbox.mutex);
          mailbox.screenshotWanted = true;
        } else if (key.keysym.scancode == SDL_SCANCODE_TAB) {
          ToggleInspector(inspector, sdl.window, mailbox);
        } else if (std::unique_lock<std::mutex> lock(mailbox.mutex); Presenter::Reclaim(mailbox, lock)) {
          lock.unlock();
          ToggleFullscreen(sdl.window);
          presenter.Lend(mailbox);  // and again when the new size arrives
        }
      }
      return;
    }
    if (mailbox.showEnded && e.type == SDL_KEYDOWN) mailbox.dismissed = true;
    const std::optional<ScanCode> pc = PcScanCode(key.keysym.scancode);
    if (!pc) return;
    std::lock_guard<std::mutex> lock(mailbox.mutex);
    mailbox.keys.push_back({*pc, e.type == SDL_KEYUP});
  }
}

// Main thread: sleeps until the display or the machine has something for it; returns when
// the machine's thread has finished.
void EventLoop(SdlSession& sdl, Presenter& presenter, Mailbox& mailbox, InspectorWindow& inspector) {
  presenter.Lend(mailbox);
  for (;;) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, kWindowWakeMs) != 0) {
      do HandleEvent(e, sdl, presenter, mailbox, inspector);
      while (SDL_PollEvent(&e));
    }
    std::optional<DrawnFrame> drawn;
    std::optional<Screenshot> screenshot;
    std::optional<InspectorSnapshot> inspected;
    std::string title;
    {
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      if (mailbox.machineFinished) return;
      drawn = mailbox.drawn;
      screenshot.swap(mailbox.screenshot);
      inspected.swap(mailbox.inspected);
      title.swap(mailbox.title);
    }
    if (inspected) inspector.Take(std::move(*inspected));
    if (drawn) {
      presenter.Show(*drawn);
      std::lock_guard<std::mutex> lock(mailbox.mutex);
      mailbox.drawn.reset();
      mailbox.changed.notify_all();
    }
    if (!title.empty()) SDL_SetWindowTitle(sdl.window, ("unchained - " + title).c_str());
    if (screenshot) SaveScreenshot(screenshot->image.data(), screenshot->width, screenshot->height, screenshot->dac, screenshot->scale);
  }
}

}  // namespace

// The module's entry point (see window_module.cpp): RunWindowed's contract.
extern "C" int UnchainedRunWindowed(const HostOptions& options, void (*program)(), std::string* error) {
  const int timeline = RunTimelineWindow(options, program, error);
  if (timeline != kTimelineUnavailable) return timeline;
  if (options.at || options.paused || !options.saveKeysPath.empty()) {
    std::fprintf(stderr, "unchained: the timeline needs an X11 display here; --at, --paused and --save-keys are left aside\n");
  }
  SdlSession sdl;
  if (!OpenWindow(options, sdl, error)) return 2;
  Mailbox mailbox;
  WindowPainter painter(options.nearestFilter, options.aspect, options.look);
  HostRefresh refresh(DisplayHz(sdl.window));
  // On the window's own surface every frame is shown at its moment.
  const Presentation how =
      options.present.value_or(PresentsOnRefresh(sdl.renderer) ? Presentation::Blend : Presentation::Exact);
  const bool onRefreshes = how != Presentation::Exact && (sdl.renderer != nullptr || sdl.x11 != nullptr);
  Presenter presenter(sdl.window, sdl.renderer, sdl.x11.get(), painter, options.nearestFilter, options.aspect,
                      onRefreshes && PresentsOnRefresh(sdl.renderer) ? &refresh : nullptr);
  RefreshPresenter refreshes(how, refresh);
  WindowHost host(options, mailbox, painter, presenter.ShowsFromAnyThread() ? &presenter : nullptr,
                  onRefreshes ? &refreshes : nullptr);
  if (!host.Open(error)) return 2;
  InspectorWindow inspector;
  if (options.inspect) ToggleInspector(inspector, sdl.window, mailbox);
  MachineRun run;
  std::thread machine([&] { RunMachine(options, program, host, mailbox, run); });
  EventLoop(sdl, presenter, mailbox, inspector);
  machine.join();
  // A run the start guard refused has said all there is in the guard's line.
  if (!run.refused) std::fprintf(stderr, "unchained: %s\n", presenter.Summary(mailbox.published).c_str());
  if (!run.finishedOk) {
    *error = run.error;
    return 2;
  }
  return run.exitCode;
}
