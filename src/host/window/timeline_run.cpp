#include "host/window/timeline_run.h"

#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "host/cli/machine_config.h"
#include "host/common/inspector_snapshot.h"
#include "host/headless/headless_host.h"
#include "host/headless/terminal_page.h"
#include "host/window/host_refresh.h"
#include "host/window/inspector_feed.h"
#include "host/window/refresh_presenter.h"
#include "host/window/screenshot_file.h"
#include "host/window/timeline_overlay.h"
#include "host/window/wall_clock.h"
#include "host/window/window_painter.h"
#include "host/window/x11_canvas.h"
#include "video/video_modes.h"

namespace {

// The wall clock's start is put this far ahead, so that a player's first frames are not late.
constexpr uint64_t kLeadNs = 4'000'000;
// Shown on the display's refreshes, a frame is made this long before its moment, so that the
// refreshes before that moment, which show the frames before it, are not yet past: longer
// than a frame of the slowest mode.
constexpr uint64_t kRefreshLeadNs = 20'000'000;
constexpr uint64_t kIdleStepNs = 10'000'000;
constexpr int kWindowLetGoMs = 5'000;  // at most, after the run's last word
constexpr int kShownWaitMs = 100;
// While running up to its first frame, a player looks at its socket this often (in frames).
constexpr uint64_t kCancelCheckFrames = 256;

HostOptions WithoutOutputs(HostOptions options) {
  options.tracePath.clear();
  options.videoPath.clear();
  options.shots.clear();
  return options;
}

// The whole show on virtual time, without pixels: its frames' times, its scenes, and the
// frame where watching starts (the frame a shot at that moment would take).
class SurveyHost : public HeadlessHost {
 public:
  SurveyHost(const HostOptions& hostOptions, int socket)
      : HeadlessHost(WithoutOutputs(hostOptions)), fd(socket), start({}, StartShots(hostOptions)) {}

  void OnFrame(const Frame& frame) override {
    HeadlessHost::OnFrame(frame);
    times.push_back(frame.timeNs);
    if (times.size() * sizeof(uint64_t) == sizeof TimelineMessage::text) SendTimes();
    if (!start.ShotsOf(frame.number, frame.timeNs).empty()) Send(TimelineMessage::AtFrame, frame.number);
    start.FrameShown(frame.number, MachineNowNs());
    frames = frame.number + 1;
  }
  void OnScene(std::string_view name) override {
    HeadlessHost::OnScene(name);
    start.SceneStarted(name, MachineNowNs());
    if (name != "shell") Send(TimelineMessage::SceneStart, frames, std::string(name));
  }
  void OnSceneFrame(uint32_t iteration) override {
    HeadlessHost::OnSceneFrame(iteration);
    start.SceneIteration(MachineScene(), iteration, MachineNowNs());
  }
  void OnStandardOutput(std::string_view) override {}
  void End() {
    SendTimes();
    Send(TimelineMessage::SurveyEnd, frames);
  }

 private:
  static std::vector<ShotRequest> StartShots(const HostOptions& options) {
    const std::optional<When> when = WatchingStart(options);
    ShotRequest shot;
    shot.when.kind = When::Kind::Frame;  // frame 0
    if (when && when->kind != When::Kind::BeforeStart) shot.when = *when;
    return {shot};
  }
  void SendTimes() {
    if (times.empty()) return;
    TimelineMessage m;
    m.kind = TimelineMessage::FrameTimes;
    m.a = timesFrom;
    m.length = static_cast<uint32_t>(times.size() * sizeof(uint64_t));
    std::memcpy(m.text, times.data(), m.length);
    if (!SendMessage(fd, m)) MachineRequestStop(0);  // the window let go: a show without end stops here
    timesFrom += times.size();
    times.clear();
  }
  void Send(TimelineMessage::Kind kind, uint64_t a, const std::string& text = "") {
    TimelineMessage m;
    m.kind = kind;
    m.a = a;
    m.SetText(text);
    SendMessage(fd, m);
  }

  int fd;
  Schedule start;
  std::vector<uint64_t> times;
  uint64_t timesFrom = 0;
  uint64_t frames = 0;
};

// Runs up to its first frame on virtual time, then plays on the window in real time: paced,
// paused, stepped and typed on as the window's process says.
class PlayerHost : public HeadlessHost {
 public:
  PlayerHost(const HostOptions& hostOptions, const RunRequest& request, int socket, TimelineShared& timeline)
      : HeadlessHost(hostOptions), fd(socket), shared(timeline), painter(hostOptions.nearestFilter, hostOptions.aspect, hostOptions.look),
        shotScale(hostOptions.shotScale), inspector(!hostOptions.inspectShots.empty()),
        firstFrame(request.firstFrame), paused(request.paused), snapshotEvery(request.snapshotEvery),
        display(request.display), window(request.window), refresh(timeline.displayHz),
        presenter(hostOptions.present.value_or(Presentation::Exact), refresh),
        onRefreshes(hostOptions.present.value_or(Presentation::Exact) != Presentation::Exact) {}

  bool WantsPixels() const override { return true; }
  bool WantsColours() const override { return true; }
  // Landed, every frame keeps its image, for F12 on a frame held.
  bool WantsImage(const Frame& frame) const override {
    return landed || programEnded || frame.number >= firstFrame || SnapshotAt(frame.number) ||
           HeadlessHost::WantsImage(frame);
  }
  void ProgramEnded() { programEnded = true; }
  bool Abandoned() const { return abandoned; }
  bool Closed() const { return closed; }
  bool Dismissed() const { return dismissed; }
  bool MakesSnapshots() const { return snapshotEvery != 0; }
  // The program's output is the players' to print, but for what a run let go of says on its way out.
  void OnStandardOutput(std::string_view text) override {
    if (!MakesSnapshots() && !abandoned) HeadlessHost::OnStandardOutput(text);
  }

  // The inspector follows the run from the period of its first frame on.
  void OnPowerOn() override {
    HeadlessHost::OnPowerOn();
    if (firstFrame == 0) inspector.Follow(shared.inspecting, 0);
  }

  void OnFrame(const Frame& frame) override {
    if (abandoned || closed) return;
    if (SnapshotAt(frame.number)) Snapshot(frame.number);
    if (!programEnded && frame.number < firstFrame) {
      HeadlessHost::OnFrame(frame);
      if (frame.number + 1 == firstFrame) inspector.Follow(shared.inspecting, firstFrame);
      if (frame.number % kCancelCheckFrames == 0) TakeMessages(0);
      return;
    }
    TakeMessages(0);
    TypeKeys(frame.number);
    if (!programEnded) HeadlessHost::OnFrame(frame);
    const bool landing = !landed;
    if (landing) {
      landed = true;
      if (!Land(frame)) return;
    } else if (!paused) {
      Pace(frame.timeNs);
    }
    if (screenshotWanted && frame.image != nullptr) {
      SaveScreenshot(frame.image, frame.imageWidth, frame.imageHeight, frame.dac, shotScale);
      screenshotWanted = false;
    }
    Draw(frame, paused ? 0 : momentNs);
    Publish(frame);
    inspector.Follow(shared.inspecting, frame.number + 1);
    if (inspector.Due(frame.number, paused || landing, WallNs())) {
      TimelineMessage m;
      m.kind = TimelineMessage::Inspected;
      m.a = frame.number;
      SendMessageWithBytes(fd, m, InspectorSnapshotBytes(TakeInspectorSnapshot(frame)));
    }
    while (paused && !stepping && !abandoned && !closed && !dismissed) {
      TimelineMessage m;
      if (!ReceiveMessage(fd, &m, -1)) {
        Abandon();
        break;
      }
      Handle(m, &frame);
    }
    stepping = false;
  }

  void Report(TimelineMessage::Kind kind, uint64_t a, const std::string& text = "") {
    TimelineMessage m;
    m.kind = kind;
    m.a = a;
    m.SetText(text);
    if (!SendMessage(fd, m)) Abandon();
  }

  // The run's last word: its exit code, and the error if its outputs failed. The window may
  // still be sending (a close again, a refit): all of that is read until it lets go, so that
  // the word reaches it.
  void ReportFinished(uint64_t exitCode, const std::string& error = "") {
    Report(TimelineMessage::Finished, exitCode, error);
    AwaitHangUp(fd, kWindowLetGoMs);
  }

 private:
  bool SnapshotAt(uint64_t frame) const { return snapshotEvery != 0 && frame > 0 && frame % snapshotEvery == 0; }

  // Forks a snapshot, held here, before this frame's keys, until the window lets go of it:
  // each Become it is sent forks a player that goes on from here.
  void Snapshot(uint64_t frame) {
    int ends[2];
    if (!BeforeFork()) return;
    // The frame log's stopped writer left its buffers free: give them back rather than keep
    // a copy of them in each snapshot.
    malloc_trim(0);
    std::string error;
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
      if (!AfterFork(false, &error)) Abandon();
      return;
    }
    const pid_t held = fork();
    if (held != 0) {
      if (!AfterFork(false, &error)) Abandon();
      close(ends[1]);
      TimelineMessage m;
      m.kind = TimelineMessage::Snapshot;
      m.a = frame;
      if (held < 0 || !SendMessage(fd, m, ends[0])) Abandon();
      close(ends[0]);
      return;
    }
    close(fd);
    close(ends[0]);
    fd = ends[1];
    for (;;) {
      TimelineMessage m;
      if (!ReceiveMessage(fd, &m, -1)) _exit(0);  // nothing of its own to keep: a snapshot has no outputs
      if (m.kind != TimelineMessage::Become) continue;
      int player[2];
      if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, player) != 0) _exit(0);
      if (fork() == 0) {
        close(fd);
        close(player[0]);
        BecomePlayer(player[1], m);
        if (!AfterFork(true, &error)) {
          ReportFinished(2, error);
          Abandon();
        }
        return;
      }
      close(player[1]);
      TimelineMessage answer;
      answer.kind = TimelineMessage::Snapshot;
      answer.a = m.a;
      SendMessage(fd, answer, player[0]);
      close(player[0]);
    }
  }

  void BecomePlayer(int socket, const TimelineMessage& become) {
    fd = socket;
    snapshotEvery = 0;
    firstFrame = become.a;
    std::istringstream in(become.Text());
    int held = 0;
    in >> held >> window >> display;
    paused = held != 0;
  }

  // The first frame: drawn, then shown only when the window says so (the run before it
  // still shows its own until then).
  bool Land(const Frame& frame) {
    canvas = X11Canvas::OpenOn(display.c_str(), window);
    Report(TimelineMessage::Ready, frame.number);
    for (;;) {
      TimelineMessage m;
      if (!ReceiveMessage(fd, &m, -1)) {
        Abandon();
        return false;
      }
      if (m.kind == TimelineMessage::Go) {
        paused = m.a != 0;
        shared.paused = paused;
        everything = true;
        pacer.Restart();
        presenter.Restart();
        return true;
      }
      Handle(m, nullptr);
    }
  }

  void TakeMessages(int timeoutMs) {
    TimelineMessage m;
    while (!abandoned && ReceiveMessageOrGone(&m, timeoutMs)) Handle(m, nullptr);
  }

  bool ReceiveMessageOrGone(TimelineMessage* m, int timeoutMs) {
    if (ReceiveMessage(fd, m, timeoutMs)) return true;
    char probe;
    // Readable but nothing to read: the window's process let go of this run.
    if (recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) Abandon();
    return false;
  }

  // held: the frame on the window while paused, to draw again.
  void Handle(const TimelineMessage& m, const Frame* held) {
    switch (m.kind) {
      case TimelineMessage::Pause:
        paused = true;
        shared.paused = true;
        for (const std::string& name : keys) Report(TimelineMessage::KeyDropped, 0, name);
        keys.clear();
        break;
      case TimelineMessage::Resume:
        paused = false;
        shared.paused = false;
        pacer.Restart();
        presenter.Restart();
        break;
      case TimelineMessage::Step:
        stepping = true;
        break;
      case TimelineMessage::Key:
        keys.push_back(m.Text());
        break;
      case TimelineMessage::Refit:
        refit = true;
        if (held != nullptr) Draw(*held);
        break;
      case TimelineMessage::Redraw:
        if (held != nullptr) Draw(*held);
        break;
      case TimelineMessage::Close:
        closed = true;
        MachineRequestStop(0);
        break;
      case TimelineMessage::Dismiss:
        dismissed = true;
        break;
      case TimelineMessage::Screenshot:
        if (held != nullptr && held->image != nullptr) {
          SaveScreenshot(held->image, held->imageWidth, held->imageHeight, held->dac, shotScale);
        } else {
          screenshotWanted = true;
        }
        break;
      default:
        break;
    }
  }

  void Abandon() {
    if (abandoned) return;
    abandoned = true;
    MachineRequestStop(0);
  }

  // Keys typed in the window go to the keyboard at this frame, as KEY@fN in a script would.
  void TypeKeys(uint64_t frame) {
    for (const std::string& name : keys) {
      const std::string entry = name + "@f" + std::to_string(frame);
      std::string error;
      std::optional<std::vector<KeyScriptEntry>> parsed = ParseKeyScript(entry, &error);
      if (!parsed || programEnded) continue;
      AddKey(std::move(parsed->front()));
      Report(TimelineMessage::KeyTyped, frame, entry);
    }
    keys.clear();
  }

  void Pace(uint64_t virtualNs) {
    momentNs = pacer.WallFor(virtualNs) + kLeadNs;
    SleepUntil(onRefreshes ? momentNs - std::min(momentNs, kRefreshLeadNs) : momentNs);
  }

  TimelineView View(const Frame& frame) {
    TimelineView view;
    pthread_mutex_lock(&shared.mutex);
    for (int i = 0; i < shared.sceneCount; ++i) view.scenes.push_back({shared.scenes[i].firstFrame, shared.scenes[i].name});
    view.frameCount = shared.frameCount;
    pthread_mutex_unlock(&shared.mutex);
    view.frame = frame.number;
    view.timeNs = frame.timeNs;
    view.paused = paused;
    return view;
  }

  // atNs: where the frame goes on the wall clock as it plays; 0 for a frame held, shown at once.
  void Draw(const Frame& frame, uint64_t atNs = 0) {
    if (canvas == nullptr) return;
    const bool bar = shared.barShown;
    const bool help = shared.helpShown;
    if (refit || surface.pixels == nullptr) {
      canvas->WaitShown(kShownWaitMs);
      surface = canvas->Fit();
      refit = false;
      everything = true;
      presenter.Restart();
    }
    const std::string_view scene = MachineScene();
    if (scene != shownScene) {
      shownScene = std::string(scene);
      Report(TimelineMessage::Scene, frame.number, shownScene);
    }
    if (surface.pixels == nullptr) return;
    if (onRefreshes && atNs != 0) ShowRefreshesBefore(atNs);
    const bool overlay = bar || help;
    if (frame.unchanged && !everything && !overlay && !overlaid) return;
    const Canvas target = DrawingCanvas();
    if (target.pixels == surface.pixels) canvas->WaitShown(kShownWaitMs);
    PictureRect area = painter.Paint(frame, target, everything || overlaid);
    if (everything || overlaid) area = PictureRect{0, 0, target.width, target.height};
    if (bar) area = UnionOf(area, DrawTimelineBar(target, View(frame)));
    if (help) area = UnionOf(area, DrawHotkeyHelp(target));
    everything = false;
    overlaid = overlay;
    if (!onRefreshes) {
      canvas->Show(area);
      return;
    }
    // A frame held is on screen from now on, alone.
    if (atNs == 0) presenter.Restart();
    presenter.Keep(target.pixels, target.width, target.height, target.pitch, area, atNs == 0 ? WallNs() : atNs);
    if (atNs != 0) return;
    if (presenter.KeepsPictures()) canvas->WaitShown(kShownWaitMs);
    ShowComposed(presenter.Flush(surface));
  }

  // The canvas the painter draws on: the one shown, but where each frame is kept to be mixed.
  Canvas DrawingCanvas() {
    if (!presenter.KeepsPictures()) return surface;
    drawn.resize(static_cast<size_t>(surface.width) * surface.height);
    return Canvas{drawn.data(), surface.width, surface.height, surface.width};
  }

  // The refreshes that come before the frame at atNs, each at its moment.
  void ShowRefreshesBefore(uint64_t atNs) {
    for (const uint64_t at : presenter.RefreshesBefore(atNs, WallNs())) {
      if (presenter.KeepsPictures()) canvas->WaitShown(kShownWaitMs);
      const PictureRect area = presenter.Compose(at, surface);
      if (area.width <= 0 || area.height <= 0) continue;
      SleepUntil(at);
      ShowComposed(area);
    }
  }

  void ShowComposed(const PictureRect& area) {
    if (area.width > 0 && area.height > 0) canvas->Show(area);
  }

  void Publish(const Frame& frame) {
    shared.frame = frame.number;
    shared.timeNs = frame.timeNs;
    if (paused) Report(TimelineMessage::Scene, frame.number, shownScene);  // the window's title names the frame held
  }

  int fd;
  TimelineShared& shared;
  std::unique_ptr<X11Canvas> canvas;  // opened on landing: a snapshot must not share a display connection
  WindowPainter painter;
  int shotScale;  // F12's pictures enlarged, as --shot-scale enlarges the shots
  InspectorFeed inspector;
  Canvas surface;
  uint64_t firstFrame;
  bool paused;
  uint64_t snapshotEvery;
  std::string display;
  unsigned long window;
  bool stepping = false;
  bool screenshotWanted = false;
  bool landed = false;
  bool programEnded = false;
  bool abandoned = false;
  bool closed = false;
  bool dismissed = false;
  bool refit = true;
  bool everything = true;
  bool overlaid = false;  // the last frame drawn had the bar or the help over it
  WallPacer pacer;
  uint64_t momentNs = 0;  // the frame's on the wall clock
  HostRefresh refresh;
  RefreshPresenter presenter;
  bool onRefreshes;             // --present nearest or blend
  std::vector<uint32_t> drawn;  // the frame drawn, where it is kept to be mixed
  std::vector<std::string> keys;
  std::string shownScene;
};

int Survey(const HostOptions& options, void (*program)(), int fd) {
  SurveyHost host(options, fd);
  RunProgram(MachineConfigFor(options, &host), program);
  host.End();
  return 0;
}

int Play(const HostOptions& options, void (*program)(), const RunRequest& request, int fd, TimelineShared& shared) {
  PlayerHost host(options, request, fd, shared);
  std::string error;
  if (!host.Open(&error)) {
    host.ReportFinished(2, error);
    return 2;
  }
  VideoStartup();
  int exitCode = RunProgram(MachineConfigFor(options, &host), program);
  if (host.Abandoned() || host.MakesSnapshots()) return 0;  // what it made is discarded with the host
  host.ProgramEnded();
  // The outputs are whole when the show ends, whatever ends its page: a stop signal there keeps
  // them. A run that a seek lets go of later has written them all the same.
  if (!host.Finish(exitCode, &error)) {
    host.ReportFinished(2, error);
    return 2;
  }
  host.Report(TimelineMessage::Ended, static_cast<uint64_t>(exitCode));
  while (!host.Dismissed() && !host.Closed() && !host.Abandoned()) MachineIdleUntil(MachineNowNs() + kIdleStepNs);
  if (host.Abandoned()) return 0;
  if (exitCode == 0) PrintClosingPageOnTerminal();
  host.ReportFinished(static_cast<uint64_t>(exitCode));
  return exitCode;
}

}  // namespace

int RunTimelineFork(const HostOptions& base, void (*program)(), const RunRequest& request, int fd,
                    TimelineShared* shared) {
  HostOptions options = base;
  if (!request.keys.empty()) {
    std::string error;
    std::optional<std::vector<KeyScriptEntry>> typed = ParseKeyScript(request.keys, &error);
    if (typed) options.keys.insert(options.keys.end(), typed->begin(), typed->end());
  }
  if (request.survey) return Survey(options, program, fd);
  return Play(options, program, request, fd, *shared);
}
