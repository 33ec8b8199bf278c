// What the inspector costs: the whole show as the window runs it (every frame scanned out with
// its line colours), without the inspector, with the machine recording the program's activity,
// and with a snapshot and a view made of every frame besides. Prints CPU per displayed frame and
// the share of one core that makes at the show's frame rate; the best of several runs.
// Usage: inspector_cost [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

#include "host/common/inspector_snapshot.h"
#include "host/common/inspector_view.h"
#include "platform/inspection.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

enum class Inspecting { kOff, kRecording, kViewing };

uint64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

class CostHost : public MachineHost {
 public:
  explicit CostHost(Inspecting how) : inspecting(how) {}
  void OnPowerOn() override { InspectActivity(inspecting != Inspecting::kOff); }
  void OnFrame(const Frame& frame) override {
    ++frames;
    if (inspecting != Inspecting::kViewing) return;
    const RgbPicture view = InspectorView(TakeInspectorSnapshot(frame), {});
    checksum += view.pixels[view.pixels.size() / 2];
  }
  bool WantsColours() const override { return true; }
  bool WantsImage(const Frame&) const override { return false; }
  Inspecting inspecting;
  uint64_t frames = 0;
  uint64_t checksum = 0;
};

struct Cost {
  double msPerFrame = 0;
  double framesPerSecond = 0;
};

// One whole show in a child process, since the show's program state starts only once per
// process; the child sends back its cost.
Cost Run(Inspecting how) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    CostHost host(how);
    MachineConfig config;
    config.host = &host;
    config.commandTail = " PLAY";
    const uint64_t start = ThreadCpuNs();
    RunProgram(config, ShowMain);
    const uint64_t cpu = ThreadCpuNs() - start;
    const Cost cost{static_cast<double>(cpu) / 1e6 / static_cast<double>(host.frames),
                    static_cast<double>(host.frames) / (static_cast<double>(MachineNowNs()) / 1e9)};
    _exit(write(ends[1], &cost, sizeof cost) == sizeof cost ? 0 : 1);
  }
  close(ends[1]);
  Cost cost{1e9, 0};
  if (child < 0 || read(ends[0], &cost, sizeof cost) != sizeof cost) cost = Cost{1e9, 0};
  close(ends[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* names[] = {"off", "recording activity", "recording, snapshot and view every frame"};
  double base = 0;
  for (const Inspecting how : {Inspecting::kOff, Inspecting::kRecording, Inspecting::kViewing}) {
    Cost best{1e9, 0};
    for (int r = 0; r < runs; ++r) {
      const Cost c = Run(how);
      if (c.msPerFrame < best.msPerFrame) best = c;
    }
    if (how == Inspecting::kOff) base = best.msPerFrame;
    const double added = (best.msPerFrame - base) * best.framesPerSecond / 10.0;  // ms per s -> % of a core
    std::printf("%-42s %8.4f ms a frame, %+6.2f%% of one core at %.2f frames/s\n", names[static_cast<int>(how)],
                best.msPerFrame, added, best.framesPerSecond);
  }
  return 0;
}
