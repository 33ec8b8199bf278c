#include "host/window/timeline_window.h"

#include <SDL.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/common/inspector_snapshot.h"
#include "host/common/output_file.h"
#include "host/common/stop_signals.h"
#include "host/window/inspector_window.h"
#include "host/window/sdl_keyboard.h"
#include "host/window/timeline_forks.h"
#include "host/window/timeline_link.h"
#include "host/window/timeline_overlay.h"
#include "host/window/timeline_run.h"
#include "host/window/wall_clock.h"
#include "host/window/x11_canvas.h"

namespace {

constexpr uint64_t kNsPerSecond = 1'000'000'000;
constexpr uint64_t kShortJumpNs = 5 * kNsPerSecond;
constexpr uint64_t kLongJumpNs = 30 * kNsPerSecond;
constexpr uint64_t kBarAfterMouseNs = 2 * kNsPerSecond;
constexpr int kSurveyWaitMs = 10'000;
constexpr int kRunEndWaitMs = 2'000;
constexpr int kSnapshotAnswerMs = 2'000;
constexpr int kKeyWordMs = 200;  // a run types a key at its next frame
// A snapshot of the show every this many frames (about 14 s): a seek runs on from the last
// one before its frame, at most this far.
constexpr uint64_t kSnapshotEveryFrames = 1000;

// The show's frames and scenes, from a survey.
struct Timeline {
  std::vector<uint64_t> times;  // each frame's virtual time
  std::vector<TimelineView::Segment> scenes;
  std::optional<uint64_t> startFrame;  // where watching starts
  bool complete = false;

  uint64_t Frames() const { return times.size(); }
  // The first frame completed at or after the moment, or the last.
  uint64_t FrameAtOrAfter(uint64_t ns) const {
    const auto it = std::lower_bound(times.begin(), times.end(), ns);
    return it == times.end() ? Frames() - 1 : static_cast<uint64_t>(it - times.begin());
  }

  // Takes a survey's message; true once the survey has ended.
  bool Take(const TimelineMessage& m) {
    if (m.kind == TimelineMessage::FrameTimes) {
      const size_t count = m.length / sizeof(uint64_t);
      times.resize(m.a + count);
      std::memcpy(times.data() + m.a, m.text, count * sizeof(uint64_t));
    } else if (m.kind == TimelineMessage::SceneStart) {
      if (scenes.empty() && m.a > 0) scenes.push_back({0, "shell"});
      scenes.push_back({m.a, m.Text()});
    } else if (m.kind == TimelineMessage::AtFrame) {
      startFrame = m.a;
    } else if (m.kind == TimelineMessage::SurveyEnd) {
      if (scenes.empty()) scenes.push_back({0, "shell"});
      complete = !times.empty();
      return true;
    }
    return false;
  }
};

// Reads the runs' sockets on a thread of its own and wakes the window for each message; it
// also wakes it when a stop signal arrives (the signals are taken on this thread alone).
class RunWatcher {
 public:
  struct Report {
    int fd;
    TimelineMessage message;
    bool gone = false;  // the run let go of its socket
  };

  RunWatcher() {
    if (pipe(wake) != 0) wake[0] = wake[1] = -1;
    thread = std::thread([this] { Poll(); });
  }
  ~RunWatcher() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    Nudge();
    thread.join();
    close(wake[0]);
    close(wake[1]);
  }

  void Watch(int fd) {
    std::lock_guard<std::mutex> lock(mutex);
    fds.push_back({fd, ++lastId});
    Nudge();
  }
  // After this, no report of fd's comes (the number may be watched again for another socket).
  void Forget(int fd) {
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(fds, [&](const Watched& w) { return w.fd == fd; });
    std::erase_if(reports, [&](const Report& r) {
      if (r.fd == fd && r.message.passedFd >= 0) close(r.message.passedFd);
      return r.fd == fd;
    });
    Nudge();
  }
  std::deque<Report> Take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::deque<Report> taken;
    taken.swap(reports);
    return taken;
  }

 private:
  void Nudge() {
    const char byte = 0;
    if (write(wake[1], &byte, 1) < 0) return;
  }
  static void WakeWindow() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  }

  void Poll() {
    sigset_t open;
    sigemptyset(&open);
    std::vector<pollfd> polled;
    std::vector<Watched> watched;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) return;
        watched = fds;
      }
      polled.assign(1, pollfd{wake[0], POLLIN, 0});
      for (const Watched& w : watched) polled.push_back(pollfd{w.fd, POLLIN, 0});
      const int ready = ppoll(polled.data(), polled.size(), nullptr, &open);
      if (ready < 0) {
        WakeWindow();  // a stop signal
        continue;
      }
      if ((polled[0].revents & POLLIN) != 0) {
        char drained[64];
        if (read(wake[0], drained, sizeof drained) < 0) continue;
      }
      bool any = false;
      for (size_t i = 1; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        Report report{watched[i - 1].fd, {}, false};
        report.gone = !ReceiveMessage(report.fd, &report.message, 0);
        std::lock_guard<std::mutex> lock(mutex);
        const auto still = std::find(fds.begin(), fds.end(), watched[i - 1]);
        if (still == fds.end()) {  // forgotten while it was read
          if (report.message.passedFd >= 0) close(report.message.passedFd);
          continue;
        }
        if (report.gone) fds.erase(still);
        reports.push_back(std::move(report));
        any = true;
      }
      if (any) WakeWindow();
    }
  }

  struct Watched {
    int fd;
    uint64_t id;  // tells a socket from a later one under the same number
    bool operator==(const Watched&) const = default;
  };
  int wake[2] = {-1, -1};
  std::mutex mutex;
  std::vector<Watched> fds;
  uint64_t lastId = 0;
  std::deque<Report> reports;
  bool stopping = false;
  std::thread thread;
};

class Session {
 public:
  Session(const HostOptions& o, ShowForks& f, TimelineShared& s, SDL_Window* w, std::string display, unsigned long id)
      : options(o), forks(f), shared(s), window(w), displayName(std::move(display)), windowId(id) {}

  // The first run, at where watching starts, while the survey that found it goes on; false
  // with error set if it cannot start.
  bool Start(const ShowForks::Run& surveyRun, Timeline partial, std::string* error) {
    survey = surveyRun;
    surveying = std::move(partial);
    watcher.Watch(survey->fd);
    paused = options.paused;
    if (options.inspect) ToggleInspector();
    MakeSnapshots();
    return Seek(*surveying.startFrame, error);
  }

  // Until the last run has ended; its exit code.
  int Loop(std::string* error) {
    for (;;) {
      SDL_Event e;
      const int timeoutMs = BarTimeoutMs();
      const bool got = timeoutMs < 0 ? SDL_WaitEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeoutMs) != 0;
      if (got) {
        do Handle(e);
        while (SDL_PollEvent(&e));
      }
      TakeReports();
      UpdateBar();
      if (StopSignalExit() != 0) return Stop(StopSignalExit());
      if (finished) {
        *error = finishError;
        return finishError.empty() ? exitCode : 2;
      }
    }
  }

  // The session's keys as a key script: those of --keys, then those typed, in order.
  std::string KeyScript() const {
    std::string script;
    for (const KeyScriptEntry& k : options.keys) script += (script.empty() ? "" : ",") + k.text;
    for (const std::string& k : typed) script += (script.empty() ? "" : ",") + k;
    return script;
  }

 private:
  struct Run {
    ShowForks::Run fork;
    uint64_t firstFrame = 0;
  };

  std::string TypedScript(uint64_t beforeFrame) const {
    std::string script;
    for (size_t i = 0; i < typed.size(); ++i) {
      if (typedFrames[i] >= beforeFrame) continue;
      script += (script.empty() ? "" : ",") + typed[i];
    }
    return script;
  }

  bool Seek(uint64_t frame, std::string* error = nullptr) {
    if (timeline.complete) frame = std::min(frame, timeline.Frames() - 1);
    // The keys typed at and after the frame belong to the future that the seek leaves.
    size_t kept = 0;
    while (kept < typed.size() && typedFrames[kept] < frame) ++kept;
    if (kept < typed.size()) {
      typed.resize(kept);
      typedFrames.resize(kept);
      KeysChanged();
    }
    if (pending) Abandon(*pending);
    pending.reset();
    if (current) Send(*current, TimelineMessage::Pause);
    std::optional<ShowForks::Run> run = FromSnapshot(frame);
    if (!run) {
      RunRequest request;
      request.firstFrame = frame;
      request.paused = paused;
      request.window = windowId;
      request.display = displayName;
      request.keys = TypedScript(frame);
      run = forks.Spawn(request);
    }
    if (!run) {
      if (error != nullptr) *error = "cannot start a run of the show";
      return false;
    }
    pending = Run{*run, frame};
    watcher.Watch(run->fd);
    return true;
  }

  // The run ends, keeping nothing; with wait, once it has ended.
  void Abandon(Run& run, bool wait = false) {
    watcher.Forget(run.fork.fd);
    if (wait) {
      AwaitHangUp(run.fork.fd, kRunEndWaitMs);  // until the run's process has ended
    } else {
      shutdown(run.fork.fd, SHUT_WR);
    }
    close(run.fork.fd);
  }

  void Send(Run& run, TimelineMessage::Kind kind, uint64_t a = 0, const std::string& text = "") {
    TimelineMessage m;
    m.kind = kind;
    m.a = a;
    m.SetText(text);
    SendMessage(run.fork.fd, m);
  }

  // A player forked from the last snapshot before frame, if there is one; for the inspector,
  // one that still runs through the frame before, so that the frame's activity is recorded.
  std::optional<ShowForks::Run> FromSnapshot(uint64_t frame) {
    const Snapshot* best = nullptr;
    const bool before = inspector.IsOpen();
    for (const Snapshot& s : snapshots) {
      const bool usable = before ? s.frame < frame : s.frame <= frame;
      if (usable && (best == nullptr || s.frame > best->frame)) best = &s;
    }
    if (best == nullptr) return std::nullopt;
    TimelineMessage become;
    become.kind = TimelineMessage::Become;
    become.a = frame;
    become.SetText(std::to_string(paused ? 1 : 0) + " " + std::to_string(windowId) + " " + displayName);
    TimelineMessage answer;
    if (!SendMessage(best->fd, become) || !ReceiveMessage(best->fd, &answer, kSnapshotAnswerMs) || answer.passedFd < 0) {
      return std::nullopt;
    }
    return ShowForks::Run{-1, answer.passedFd};
  }

  // The snapshots hold the keys typed so far; new keys, or keys dropped, need new ones. None
  // where the runs make a video, whose encoder cannot be forked.
  void MakeSnapshots() {
    for (const Snapshot& s : snapshots) close(s.fd);
    snapshots.clear();
    if (maker) {
      watcher.Forget(maker->fd);
      close(maker->fd);
      maker.reset();
    }
    if (!options.videoPath.empty()) return;
    RunRequest request;
    request.firstFrame = UINT64_MAX;
    request.snapshotEvery = kSnapshotEveryFrames;
    request.keys = TypedScript(UINT64_MAX);
    maker = forks.Spawn(request);
    if (maker) watcher.Watch(maker->fd);
  }

  void KeysChanged() {
    Resurvey();
    MakeSnapshots();
  }

  void Resurvey() {
    if (survey) {
      watcher.Forget(survey->fd);
      close(survey->fd);
    }
    RunRequest request;
    request.survey = true;
    request.keys = TypedScript(UINT64_MAX);
    survey = forks.Spawn(request);
    surveying = Timeline{};
    if (survey) watcher.Watch(survey->fd);
  }

  void PublishTimeline() {
    pthread_mutex_lock(&shared.mutex);
    shared.sceneCount = 0;
    for (const TimelineView::Segment& s : timeline.scenes) {
      if (shared.sceneCount == TimelineShared::kMostScenes) break;
      TimelineShared::Segment& slot = shared.scenes[shared.sceneCount++];
      slot.firstFrame = s.firstFrame;
      std::snprintf(slot.name, sizeof slot.name, "%s", s.name.c_str());
    }
    shared.frameCount = timeline.Frames();
    pthread_mutex_unlock(&shared.mutex);
  }

  void TakeReports() {
    int inspected = -1;  // the latest snapshot for the inspector, the others passed over
    for (RunWatcher::Report& r : watcher.Take()) {
      if (r.message.kind == TimelineMessage::Inspected && current && r.fd == current->fork.fd) {
        if (inspected >= 0) close(inspected);
        inspected = r.message.passedFd;
        continue;
      }
      if (survey && r.fd == survey->fd) {
        if (r.gone || surveying.Take(r.message)) {
          watcher.Forget(survey->fd);
          close(survey->fd);
          survey.reset();
          if (surveying.complete) {
            timeline = std::move(surveying);
            PublishTimeline();
            Redraw();
          }
        }
      } else if (maker && r.fd == maker->fd) {
        if (r.gone) {
          close(maker->fd);
          maker.reset();
        } else if (r.message.kind == TimelineMessage::Snapshot && r.message.passedFd >= 0) {
          snapshots.push_back({r.message.a, r.message.passedFd});
        }
      } else if (pending && r.fd == pending->fork.fd) {
        if (r.gone) {
          close(pending->fork.fd);
          pending.reset();
        } else if (r.message.kind == TimelineMessage::Ready) {
          Promote();
        } else {
          TakeFromCurrent(r);  // a run that fails before its first frame says why
        }
      } else if (current && r.fd == current->fork.fd) {
        TakeFromCurrent(r);
      }
    }
    if (inspected >= 0) Inspect(inspected);
  }

  void Inspect(int passedFd) {
    if (!inspector.IsOpen()) {
      close(passedFd);
      return;
    }
    const std::vector<uint8_t> bytes = TakePassedBytes(passedFd);
    std::optional<InspectorSnapshot> snapshot = InspectorSnapshotFromBytes(bytes.data(), bytes.size());
    if (snapshot) inspector.Take(std::move(*snapshot));
  }

  // Tab. Opened on a frame held or sought, whose activity no run recorded, the frame is
  // sought again for it.
  void ToggleInspector() {
    if (inspector.IsOpen()) {
      inspector.Close();
    } else {
      inspector.Open(window);
    }
    shared.inspecting = inspector.IsOpen();
    if (inspector.IsOpen() && (pending || (current && paused))) Seek(Here());
  }

  // The run that reached its first frame replaces the one on the window.
  void Promote() {
    if (current && keysInFlight > 0 && AwaitTypedKeys()) return;
    if (current) Abandon(*current, true);  // before the new run draws
    current = pending;
    pending.reset();
    ended = false;
    Send(*current, TimelineMessage::Go, paused ? 1 : 0);
    if (!paused) SendHeldKeys();
  }

  // The keys typed while paused or seeking go to the run on the window as it moves on.
  void SendHeldKeys() {
    for (const std::string& name : heldKeys) Send(*current, TimelineMessage::Key, 0, name);
    keysInFlight += heldKeys.size();
    heldKeys.clear();
  }

  // A key the run on the window typed; true if a seek had to start again to have it.
  bool TakeTypedKey(const std::string& entry, uint64_t frame) {
    if (pending && frame >= pending->firstFrame) return false;  // the future that the seek leaves
    typed.push_back(entry);
    typedFrames.push_back(frame);
    KeysChanged();
    if (!pending) return false;
    Seek(pending->firstFrame);  // its run started without the key
    return true;
  }

  // Before the run on the window is replaced: the word of the keys it was sent, each typed
  // at a frame that the run replacing it may need. True if the seek had to start again.
  bool AwaitTypedKeys() {
    watcher.Forget(current->fork.fd);
    bool again = false;
    TimelineMessage m;
    while (keysInFlight > 0 && ReceiveMessage(current->fork.fd, &m, kKeyWordMs)) {
      if (m.kind == TimelineMessage::KeyDropped) {
        --keysInFlight;
        heldKeys.push_back(m.Text());
      } else if (m.kind == TimelineMessage::KeyTyped) {
        --keysInFlight;
        again = TakeTypedKey(m.Text(), m.a) || again;
      }
    }
    keysInFlight = 0;
    if (again) watcher.Watch(current->fork.fd);
    return again;
  }

  void TakeFromCurrent(const RunWatcher::Report& r) {
    if (r.gone) {
      if (!finished) {
        finished = true;
        finishError = "the show's run ended unexpectedly";
      }
      return;
    }
    const TimelineMessage& m = r.message;
    switch (m.kind) {
      case TimelineMessage::KeyTyped:
        if (keysInFlight > 0) --keysInFlight;
        TakeTypedKey(m.Text(), m.a);
        break;
      case TimelineMessage::KeyDropped:
        if (keysInFlight > 0) --keysInFlight;
        heldKeys.push_back(m.Text());
        break;
      case TimelineMessage::Scene:
        scene = m.Text();
        SetTitle(m.a);
        break;
      case TimelineMessage::Ended:
        ended = true;
        break;
      case TimelineMessage::Finished:
        finished = true;
        exitCode = static_cast<int>(m.a);
        finishError = m.Text();
        break;
      default:
        break;
    }
  }

  void SetTitle(uint64_t frame) {
    std::string title = "unchained - " + scene;
    if (paused) {
      char at[80];
      std::snprintf(at, sizeof at, " - paused at f%llu, %.3f s", static_cast<unsigned long long>(frame),
                    static_cast<double>(shared.timeNs.load()) / 1e9);
      title += at;
    }
    if (title != shownTitle) SDL_SetWindowTitle(window, title.c_str());
    shownTitle = title;
  }

  // The bar shows while paused, while seeking (but for the run-up to the first frame), and
  // for a while after the mouse moved.
  bool BarWanted() const {
    return (paused && current) || (pending && current) || dragging || WallNs() < barUntilNs;
  }

  // How long the window may sleep: until the bar is to fade, else until an event comes (-1).
  int BarTimeoutMs() const {
    const uint64_t now = WallNs();
    if (!shared.barShown || (paused && current) || (pending && current) || dragging) return -1;
    return barUntilNs > now ? static_cast<int>((barUntilNs - now) / 1'000'000) + 1 : 0;
  }

  void UpdateBar() {
    const bool wanted = BarWanted();
    if (wanted == shared.barShown) return;
    shared.barShown = wanted;
    Redraw();
  }

  // A run that holds its frame draws it again with the overlay as it is now; one that plays
  // draws the overlay with its next frame.
  void Redraw() {
    if (current) Send(*current, TimelineMessage::Redraw);
  }

  // During a seek, the run it lands on starts as this says.
  void TogglePause() {
    paused = !paused;
    if (!pending && current) {
      Send(*current, paused ? TimelineMessage::Pause : TimelineMessage::Resume);
      if (!paused) SendHeldKeys();
    }
    SetTitle(shared.frame);
  }

  uint64_t Here() const { return pending ? pending->firstFrame : shared.frame.load(); }

  void Jump(int64_t ns) {
    if (!timeline.complete) return;
    const uint64_t now = pending ? timeline.times[std::min(pending->firstFrame, timeline.Frames() - 1)] : shared.timeNs.load();
    const uint64_t target = ns < 0 ? now - std::min(now, static_cast<uint64_t>(-ns)) : now + static_cast<uint64_t>(ns);
    Seek(timeline.FrameAtOrAfter(target));
  }

  void SceneJump(bool forward) {
    const uint64_t here = Here();
    std::optional<uint64_t> target;
    for (const TimelineView::Segment& s : timeline.scenes) {
      if (forward && s.firstFrame > here) {
        target = s.firstFrame;
        break;
      }
      if (!forward && s.firstFrame < here) target = s.firstFrame;
    }
    if (target) Seek(*target);
  }

  void Step(bool forward) {
    if (forward) {
      if (pending || !current) return;
      SendHeldKeys();  // typed at the frame stepped to
      Send(*current, TimelineMessage::Step);
    } else if (Here() > 0) {
      Seek(Here() - 1);
    }
  }

  // Host keys never reach the show; true if key was one.
  bool HandleHotkey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const bool down = key.type == SDL_KEYDOWN;
    switch (code) {
      case SDL_SCANCODE_SPACE:
      case SDL_SCANCODE_P:
        if (down && !key.repeat) TogglePause();
        return true;
      case SDL_SCANCODE_PERIOD:
        if (down && paused) Step(true);
        return true;
      case SDL_SCANCODE_COMMA:
        if (down && paused) Step(false);
        return true;
      case SDL_SCANCODE_RIGHT:
      case SDL_SCANCODE_LEFT: {
        if (!down) return true;
        const bool right = code == SDL_SCANCODE_RIGHT;
        if (paused && !shift) {
          Step(right);
        } else {
          const int64_t ns = static_cast<int64_t>(shift ? kLongJumpNs : kShortJumpNs);
          Jump(right ? ns : -ns);
        }
        return true;
      }
      case SDL_SCANCODE_PAGEUP:
      case SDL_SCANCODE_PAGEDOWN:
        if (down) SceneJump(code == SDL_SCANCODE_PAGEDOWN);
        return true;
      case SDL_SCANCODE_HOME:
        if (down) Seek(0);
        return true;
      case SDL_SCANCODE_F1:
        if (down && !key.repeat) ToggleHelp();
        return true;
      case SDL_SCANCODE_SLASH:
        if (!shift) return false;
        if (down && !key.repeat) ToggleHelp();
        return true;
      case SDL_SCANCODE_F11:
        if (down && !key.repeat) ToggleFullscreen();
        return true;
      case SDL_SCANCODE_RETURN:
        if ((key.keysym.mod & KMOD_ALT) == 0) return false;
        if (down && !key.repeat) ToggleFullscreen();
        return true;
      case SDL_SCANCODE_F12:
        if (down && !key.repeat && current) Send(*current, TimelineMessage::Screenshot);
        return true;
      case SDL_SCANCODE_TAB:
        if (down && !key.repeat) ToggleInspector();
        return true;
      default:
        return false;
    }
  }

  void ToggleHelp() {
    shared.helpShown = !shared.helpShown;
    Redraw();
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // A key for the show: typed at the next frame, and kept as KEY@fN; during a seek, at the
  // frame after the one it lands on.
  void TypeKey(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN || key.repeat) return;
    if (ended && current && !pending) {
      Send(*current, TimelineMessage::Dismiss);
      return;
    }
    const std::optional<ScanCode> pc = PcScanCode(key.keysym.scancode);
    const KeyName* name = pc ? FindUsKeyOf(*pc, (key.keysym.mod & KMOD_SHIFT) != 0) : nullptr;
    if (name == nullptr) return;
    if (pending || !current || paused) {
      heldKeys.push_back(name->name);
    } else {
      Send(*current, TimelineMessage::Key, 0, name->name);
      ++keysInFlight;
    }
  }

  bool OnBar(int y) const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const PictureRect bar = TimelineBarArea(w, h);
    return shared.barShown && y >= bar.y;
  }

  void SeekToPoint(int x) {
    if (!timeline.complete) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const uint64_t frame = TimelineFrameAt(TimelineBarArea(w, h), x, timeline.Frames());
    if (frame != Here()) Seek(frame);
  }

  void Handle(const SDL_Event& e) {
    if (inspector.HandleEvent(e)) {
      shared.inspecting = inspector.IsOpen();  // its own close button
      return;
    }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      if (current) Send(*current, TimelineMessage::Refit);
    } else if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      // With the inspector open, closing the show's window is not the last window's close.
      Close();
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      if (!HandleHotkey(e.key)) TypeKey(e.key);
    } else if (e.type == SDL_MOUSEMOTION) {
      // The first report is where the pointer was when the window came, not a move.
      if (mouseSeen) barUntilNs = WallNs() + kBarAfterMouseNs;
      mouseSeen = true;
      if (dragging) SeekToPoint(e.motion.x);
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      barUntilNs = WallNs() + kBarAfterMouseNs;
      if (OnBar(e.button.y)) {
        dragging = true;
        SeekToPoint(e.button.x);
      }
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
      dragging = false;
    }
  }

  // The window closed: the program ends at once, through its exit chain, with its outputs.
  void Close() {
    if (pending) Abandon(*pending);
    pending.reset();
    if (current) {
      Send(*current, TimelineMessage::Close);
    } else {
      finished = true;
    }
  }

  // A stop signal: every run is let go (keeping nothing), and the program ends with its code.
  int Stop(int code) {
    if (pending) Abandon(*pending, true);
    if (current) Abandon(*current, true);
    pending.reset();
    current.reset();
    return code;
  }

  InspectorWindow inspector;  // destroyed after the watcher, whose thread wakes the window through it
  RunWatcher watcher;
  const HostOptions& options;
  ShowForks& forks;
  TimelineShared& shared;
  SDL_Window* window;
  std::string displayName;
  unsigned long windowId;
  Timeline timeline;
  Timeline surveying;
  std::optional<ShowForks::Run> survey;
  struct Snapshot {
    uint64_t frame;
    int fd;
  };
  std::optional<ShowForks::Run> maker;  // the run that makes the snapshots
  std::vector<Snapshot> snapshots;
  std::optional<Run> current;
  std::optional<Run> pending;
  std::vector<std::string> typed;  // the keys typed in the window, as KEY@fN
  std::vector<uint64_t> typedFrames;
  std::vector<std::string> heldKeys;
  size_t keysInFlight = 0;  // sent to the run on the window, not yet reported typed
  bool paused = false;
  bool ended = false;
  bool dragging = false;
  bool mouseSeen = false;
  uint64_t barUntilNs = 0;
  std::string scene = "shell";
  std::string shownTitle;
  bool finished = false;
  int exitCode = 0;
  std::string finishError;
};

// The survey's first part: up to where watching starts, or to the show's end where it never
// gets there.
bool SurveyToStart(const ShowForks::Run& run, Timeline* timeline) {
  TimelineMessage m;
  while (!timeline->startFrame && ReceiveMessage(run.fd, &m, kSurveyWaitMs)) {
    if (timeline->Take(m)) return true;
  }
  return timeline->startFrame.has_value();
}

SDL_Window* OpenWindow(const HostOptions& options, std::string* error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // Power-on is the text mode: 738x414 raster pixels around a 720x400 active area.
  const int width = static_cast<int>(std::lround(320.0 * options.scale * 738 / 720));
  const int height = static_cast<int>(std::lround(240.0 * options.scale * 414 / 400));
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window = SDL_CreateWindow("unchained", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (window == nullptr) *error = std::string("cannot open a window: ") + SDL_GetError();
  return window;
}

void Release(const sigset_t& mask) { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }

bool WriteKeyScript(const std::string& path, const std::string& script, std::string* error) {
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  std::fprintf(file.Stream(), "%s\n", script.c_str());
  return file.Commit(error);
}

}  // namespace

int RunTimelineWindow(const HostOptions& options, void (*program)(), std::string* error) {
  TimelineShared* shared = TimelineShared::Create();
  if (shared == nullptr) return kTimelineUnavailable;
  ShowForks forks;
  if (!forks.Start([&](const RunRequest& request, int fd) { return RunTimelineFork(options, program, request, fd, shared); })) {
    return kTimelineUnavailable;
  }
  // Stop signals (caught since the program started) are taken by the thread that watches the runs (see RunWatcher), so that
  // they wake the window; blocked here before SDL starts threads of its own.
  sigset_t stops;
  sigset_t before;
  sigemptyset(&stops);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  RunRequest surveyRequest;
  surveyRequest.survey = true;
  const std::optional<ShowForks::Run> survey = forks.Spawn(surveyRequest);
  Timeline timeline;
  // Without a moment to start at, the first frame is where watching starts, whatever comes.
  const bool startsLater = options.at || (!options.fromScene.empty() && options.fromScene != "shell");
  if (!startsLater) timeline.startFrame = 0;
  if (!survey || !SurveyToStart(*survey, &timeline)) {
    Release(before);
    *error = "the show's timeline could not be had";
    return 2;
  }
  if (!timeline.startFrame) {
    Release(before);
    *error = NeverReachedMessage(options);
    return 2;
  }
  SDL_Window* window = OpenWindow(options, error);
  std::string displayName;
  unsigned long windowId = 0;
  if (window == nullptr || !X11Canvas::WindowOf(window, &displayName, &windowId) ||
      X11Canvas::OpenOn(displayName.c_str(), windowId) == nullptr) {
    Release(before);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return window == nullptr ? 2 : kTimelineUnavailable;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0) shared->displayHz = mode.refresh_rate;
  int exitCode = 0;
  std::string keyScript;
  {
    Session session(options, forks, *shared, window, displayName, windowId);
    exitCode = session.Start(*survey, std::move(timeline), error) ? session.Loop(error) : 2;
    keyScript = session.KeyScript();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (!options.saveKeysPath.empty()) {
    std::string saveError;
    if (!WriteKeyScript(options.saveKeysPath, keyScript, &saveError) && error->empty()) {
      *error = saveError;
      exitCode = 2;
    }
  }
  Release(before);
  return exitCode;
}
