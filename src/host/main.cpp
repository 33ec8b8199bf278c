// unchained: the show on an emulated PC. Host options come before the launch word.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/cli/machine_config.h"
#include "host/cli/options.h"
#include "host/common/stop_signals.h"
#include "host/headless/headless_host.h"
#include "host/headless/terminal_page.h"
#include "host/video/clip_formats.h"
#include "host/window/window.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

constexpr int kHostErrorExit = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "unchained: %s\n", message.c_str());
  return kHostErrorExit;
}

// What a run will be, from a quick run without outputs in a child process (the same options
// and keys make the same run); all 0 when it cannot be had.
struct RunAhead {
  uint64_t lengthNs = 0;  // in virtual time
  PictureSize mostShown;  // the picture size of the most frames
};

// The child making a RunAhead, from its start to the answer, which it is asked for once.
class LookAhead {
 public:
  explicit LookAhead(const HostOptions& options) {
    int ends[2];
    if (pipe(ends) != 0) return;
    child = fork();
    if (child == 0) {
      close(ends[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
      HostOptions bare = options;
      bare.tracePath.clear();
      bare.videoPath.clear();
      bare.shots.clear();
      bare.inspectShots.clear();
      HeadlessHost host(bare);
      if (bare.at) host.BeginOutputsAt(*bare.at, bare.atText);
      RunProgram(MachineConfigFor(bare, &host), ShowMain);
      const RunAhead made{MachineNowNs(), host.MostShownPictureSize()};
      _exit(write(ends[1], &made, sizeof made) == sizeof made ? 0 : 1);
    }
    close(ends[1]);
    answer = ends[0];
  }
  ~LookAhead() { Result(); }
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

  RunAhead Result() {
    if (answer >= 0) {
      if (child < 0 || read(answer, &ahead, sizeof ahead) != sizeof ahead) ahead = RunAhead{};
      close(answer);
      answer = -1;
    }
    if (child > 0) waitpid(child, nullptr, 0);
    child = -1;
    return ahead;
  }

 private:
  pid_t child = -1;
  int answer = -1;
  RunAhead ahead;
};

int RunHeadless(const HostOptions& options) {
  HeadlessHost host(options);
  std::string error;
  // A clip takes the size of the picture that most of its frames show: the run ahead that
  // finds it goes on beside this one up to the clip's first frame.
  const bool clip = FindClipFormat(options.videoPath) != nullptr;
  const bool progress = !options.videoPath.empty() && isatty(STDERR_FILENO);
  std::optional<LookAhead> ahead;
  if (clip || progress) ahead.emplace(options);
  if (progress) host.ShowProgress(ahead->Result().lengthNs);
  if (clip) host.SetClipPictureSize([&ahead] { return ahead->Result().mostShown; });
  if (options.at) host.BeginOutputsAt(*options.at, options.atText);
  if (!host.Open(&error)) return Fail(error);
  const MachineConfig config = MachineConfigFor(options, &host);
  const auto wallStart = std::chrono::steady_clock::now();
  const int exitCode = RunProgram(config, ShowMain);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
  if (StopSignalExit() != 0) return StopSignalExit();  // interrupted: no output is kept
  if (!host.Finish(exitCode, &error)) return Fail(error);
  if (exitCode != 0) return exitCode;  // the start guard refused, and its line says all there is
  if (options.paused || !options.saveKeysPath.empty()) {
    std::fprintf(stderr, "unchained: --paused and --save-keys need the window\n");
  }
  std::fprintf(stderr, "unchained: %llu display frames, %.3f s virtual, %.3f s wall\n",
               static_cast<unsigned long long>(host.Frames()), static_cast<double>(MachineNowNs()) / 1e9, wall.count());
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<HostOptions> options = ParseHostOptions(argc, argv, &error);
  if (!options) return Fail(error);
  if (options->help) {
    std::fputs(HostHelpText("unchained").c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(HostVersionText().c_str(), stdout);
    return 0;
  }
  // Caught from before the outputs open to the end, so that a signal during the show leaves no
  // file, and one at the closing page, after the outputs were completed, still exits with its
  // code. Ours before SDL's: SDL installs its own only where a signal has none.
  CatchStopSignals();
  int exitCode = 0;
  if (!options->headless && WindowAvailable()) {
    exitCode = RunWindowed(*options, ShowMain, &error);
    if (exitCode == kHostErrorExit && !error.empty()) return Fail(error);
  } else {
    exitCode = RunHeadless(*options);
    if (exitCode == kHostErrorExit) return exitCode;
  }
  // A show cut short by --until leaves its screen as it was then: no closing page.
  if (exitCode == 0 && StopSignalExit() == 0 && !options->until) PrintClosingPageOnTerminal();
  return StopSignalExit() != 0 ? StopSignalExit() : exitCode;
}
