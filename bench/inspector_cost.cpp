// What the inspector costs, scene by scene: the whole show as the window runs it (every frame
// scanned out with its line colours), without the inspector; with the machine recording the
// program's activity; as the window's inspector takes it while the show plays (recording, and
// about three times a second a snapshot to bytes, through a memory file on a socket as the
// timeline's run hands it to the window's process, back from bytes and made a view); and with a
// snapshot and a view of every frame. Prints CPU per displayed frame and the share of one core
// that each adds at the scene's frame rate; the best of several runs.
// Usage: inspector_cost [RUNS]
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "host/common/inspector_snapshot.h"
#include "host/common/inspector_view.h"
#include "host/window/inspector_feed.h"
#include "host/window/timeline_link.h"
#include "platform/inspection.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

enum class Inspecting { kOff, kRecording, kWindow, kEveryFrame };
constexpr Inspecting kWays[] = {Inspecting::kOff, Inspecting::kRecording, Inspecting::kWindow, Inspecting::kEveryFrame};

uint64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// What one run measured, scene by scene (the whole show last), in memory a child can send.
struct Costs {
  static constexpr int kMostScenes = 32;
  struct Scene {
    char name[16] = {};
    uint64_t cpuNs = 0;
    uint64_t frames = 0;
    uint64_t virtualNs = 0;
  };
  Scene scenes[kMostScenes + 1];
  int count = 0;
};

class CostHost : public MachineHost {
 public:
  explicit CostHost(Inspecting how) : inspecting(how), feed(false) {
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, link) != 0) link[0] = link[1] = -1;
  }
  ~CostHost() override {
    close(link[0]);
    close(link[1]);
  }
  void OnPowerOn() override {
    if (inspecting == Inspecting::kRecording || inspecting == Inspecting::kEveryFrame) InspectActivity(true);
    if (inspecting == Inspecting::kWindow) feed.Follow(true, 0);
    Begin("shell");
  }
  void OnScene(std::string_view name) override { Begin(name); }
  void OnFrame(const Frame& frame) override {
    ++costs.scenes[costs.count - 1].frames;
    if (inspecting == Inspecting::kEveryFrame) View(TakeInspectorSnapshot(frame));
    // At the show's frame rate, its virtual time is the wall clock's.
    if (inspecting == Inspecting::kWindow && feed.Due(frame.number, false, frame.timeNs)) Hand(frame);
  }
  bool WantsColours() const override { return true; }
  bool WantsImage(const Frame&) const override { return false; }

  void End() {
    Costs::Scene& scene = costs.scenes[costs.count - 1];
    scene.cpuNs += ThreadCpuNs() - sceneStartCpu;
    scene.virtualNs += MachineNowNs() - sceneStartNs;
  }
  Costs costs;
  uint64_t checksum = 0;

 private:
  void Begin(std::string_view name) {
    if (costs.count > 0) End();
    if (costs.count < Costs::kMostScenes) ++costs.count;
    std::snprintf(costs.scenes[costs.count - 1].name, sizeof costs.scenes[0].name, "%.*s", static_cast<int>(name.size()), name.data());
    sceneStartCpu = ThreadCpuNs();
    sceneStartNs = MachineNowNs();
  }

  // As the timeline's run sends a snapshot and the window's process shows it.
  void Hand(const Frame& frame) {
    TimelineMessage m;
    m.kind = TimelineMessage::Inspected;
    if (!SendMessageWithBytes(link[0], m, InspectorSnapshotBytes(TakeInspectorSnapshot(frame)))) return;
    TimelineMessage got;
    if (!ReceiveMessage(link[1], &got, 1000)) return;
    const std::vector<uint8_t> bytes = TakePassedBytes(got.passedFd);
    if (const std::optional<InspectorSnapshot> s = InspectorSnapshotFromBytes(bytes.data(), bytes.size())) View(*s);
  }
  void View(const InspectorSnapshot& snapshot) {
    const RgbPicture view = InspectorView(snapshot, {});
    checksum += view.pixels[view.pixels.size() / 2];
  }

  Inspecting inspecting;
  InspectorFeed feed;
  int link[2] = {-1, -1};
  uint64_t sceneStartCpu = 0;
  uint64_t sceneStartNs = 0;
};

// One whole show in a child process, since the show's program state starts only once per
// process; the child sends back its costs.
Costs Run(Inspecting how) {
  int ends[2];
  Costs costs;
  if (pipe(ends) != 0) return costs;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    CostHost host(how);
    MachineConfig config;
    config.host = &host;
    config.commandTail = " PLAY";
    RunProgram(config, ShowMain);
    host.End();
    Costs& c = host.costs;
    Costs::Scene& whole = c.scenes[c.count];
    std::snprintf(whole.name, sizeof whole.name, "whole show");
    for (int i = 0; i < c.count; ++i) {
      whole.cpuNs += c.scenes[i].cpuNs;
      whole.frames += c.scenes[i].frames;
      whole.virtualNs += c.scenes[i].virtualNs;
    }
    _exit(write(ends[1], &c, sizeof c) == sizeof c ? 0 : 1);
  }
  close(ends[1]);
  if (child < 0 || read(ends[0], &costs, sizeof costs) != sizeof costs) costs = Costs{};
  close(ends[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return costs;
}

double MsPerFrame(const Costs::Scene& s) { return s.frames == 0 ? 0 : static_cast<double>(s.cpuNs) / 1e6 / static_cast<double>(s.frames); }
double FramesPerSecond(const Costs::Scene& s) { return s.virtualNs == 0 ? 0 : static_cast<double>(s.frames) / (static_cast<double>(s.virtualNs) / 1e9); }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Costs best[4];
  for (const Inspecting how : kWays) {
    Costs& b = best[static_cast<int>(how)];
    for (int r = 0; r < runs; ++r) {
      const Costs c = Run(how);
      if (c.count == 0) {
        std::fprintf(stderr, "inspector_cost: a run failed\n");
        return 1;
      }
      if (b.count == 0) {
        b = c;
        continue;
      }
      for (int i = 0; i <= c.count && i <= b.count; ++i) {
        if (MsPerFrame(c.scenes[i]) < MsPerFrame(b.scenes[i])) b.scenes[i] = c.scenes[i];
      }
    }
  }
  std::printf("%-12s %8s %8s %6s  %s\n", "", "off", "", "", "added, as a share of one core at the scene's frame rate:");
  std::printf("%-12s %8s %8s %6s %10s %10s %12s\n", "scene", "ms/frame", "frames/s", "frames", "recording", "window's", "every frame");
  const Costs& off = best[0];
  for (int i = 0; i <= off.count; ++i) {
    const Costs::Scene& base = off.scenes[i];
    if (base.frames == 0) continue;  // the shell between scenes shows none
    std::printf("%-12s %8.4f %8.2f %6llu", base.name, MsPerFrame(base), FramesPerSecond(base), static_cast<unsigned long long>(base.frames));
    for (int way = 1; way < 4; ++way) {
      const Costs::Scene& s = best[way].scenes[i];
      const double added = (MsPerFrame(s) - MsPerFrame(base)) * FramesPerSecond(s) / 10.0;  // ms per s -> % of a core
      std::printf(" %+9.2f%%", added);
    }
    std::printf("\n");
  }
  return 0;
}
