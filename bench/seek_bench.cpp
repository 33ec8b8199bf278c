// How long the window's seeks take to have their frame ready: runs of the show forked as
// the window forks them (from the last snapshot before the frame), each to a random frame of
// the show, timed from the request to the run's word that its first frame is drawn and
// waiting. Without a display: what is left is the flip of one frame. Also the memory the
// snapshots keep (their private pages: what forking them added). With a frame log, each run
// writes one (to a temporary file beside TRACE, which the runs let go of remove again).
//   seek_bench [SEEKS] [TRACE]   (default 20 seeks, no frame log)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <random>
#include <vector>

#include "host/window/timeline_forks.h"
#include "host/window/timeline_link.h"
#include "host/window/timeline_run.h"
#include "shell/show.h"

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The proportional share of memory (Pss) of this program's other processes: the forker and
// the snapshots, each page shared by n of them counted 1/n times.
double OthersPssMb() {
  double kb = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || std::stoi(pid) == getpid()) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "seek_bench") continue;
    std::ifstream rollup(entry.path() / "smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
      if (line.rfind("Pss:", 0) == 0) kb += std::stod(line.substr(4));
    }
  }
  return kb / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const int seeks = argc > 1 ? std::atoi(argv[1]) : 20;
  HostOptions options;
  options.commandTail = "PLAY";
  if (argc > 2) options.tracePath = argv[2];
  TimelineShared* shared = TimelineShared::Create();
  ShowForks forks;
  if (shared == nullptr || !forks.Start([&](const RunRequest& r, int fd) { return RunTimelineFork(options, ShowMain, r, fd, shared); })) {
    std::fprintf(stderr, "seek_bench: cannot fork the runs\n");
    return 1;
  }
  RunRequest makerRequest;
  makerRequest.firstFrame = UINT64_MAX;
  makerRequest.snapshotEvery = 1000;  // as the window makes them
  const std::optional<ShowForks::Run> maker = forks.Spawn(makerRequest);
  std::vector<std::pair<uint64_t, int>> snapshots;
  std::vector<pid_t> snapshotPids;
  TimelineMessage m;
  const double madeFrom = NowMs();
  while (maker && ReceiveMessage(maker->fd, &m, 10000)) {
    if (m.kind == TimelineMessage::Snapshot) snapshots.push_back({m.a, m.passedFd});
  }
  std::printf("%zu snapshots made in %.0f ms\n", snapshots.size(), NowMs() - madeFrom);
  std::printf("the forker and the snapshots: %.1f MB (Pss) in all\n", OthersPssMb());
  constexpr uint64_t kShowFrames = 19932;
  std::mt19937 random(1);
  std::vector<double> ms;
  for (int i = 0; i < seeks; ++i) {
    RunRequest request;
    request.firstFrame = random() % kShowFrames;
    const double start = NowMs();
    std::optional<ShowForks::Run> run;
    const std::pair<uint64_t, int>* best = nullptr;
    for (const auto& s : snapshots) {
      if (s.first <= request.firstFrame && (best == nullptr || s.first > best->first)) best = &s;
    }
    if (best != nullptr) {
      TimelineMessage become;
      become.kind = TimelineMessage::Become;
      become.a = request.firstFrame;
      become.SetText("0 0 -");
      TimelineMessage answer;
      if (SendMessage(best->second, become) && ReceiveMessage(best->second, &answer, 2000)) run = ShowForks::Run{-1, answer.passedFd};
    } else {
      run = forks.Spawn(request);
    }
    TimelineMessage report;
    bool ready = false;
    while (run && !ready && ReceiveMessage(run->fd, &report, 10000)) ready = report.kind == TimelineMessage::Ready;
    const double took = NowMs() - start;
    if (!ready) {
      std::fprintf(stderr, "seek_bench: the run to f%llu never got there\n", static_cast<unsigned long long>(request.firstFrame));
      return 1;
    }
    close(run->fd);
    ms.push_back(took);
    std::printf("seek to f%-6llu %7.1f ms\n", static_cast<unsigned long long>(request.firstFrame), took);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%d seeks: median %.1f ms, worst %.1f ms\n", seeks, ms[ms.size() / 2], ms.back());
  return 0;
}
