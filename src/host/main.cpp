// unchained: the show on an emulated PC. Host options come before the launch word.
#include <chrono>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/cli/options.h"
#include "host/common/stop_signals.h"
#include "host/headless/headless_host.h"
#include "host/headless/terminal_page.h"
#include "host/window/window.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

constexpr int kHostErrorExit = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "unchained: %s\n", message.c_str());
  return kHostErrorExit;
}

MachineConfig ConfigFor(const HostOptions& options, MachineHost* host) {
  MachineConfig config;
  if (options.machine != nullptr) config.profile = options.machine;
  if (options.timeOfDayGiven) config.startTimeOfDayCs = options.timeOfDayCs;
  config.commandTail = options.commandTail.empty() ? "" : " " + options.commandTail;
  config.host = host;
  config.shortcuts = !options.noShortcuts;
  return config;
}

// The run's length in virtual time, from a quick run without outputs in a child process (the
// same options and keys make the same run), or 0 when it cannot be had.
uint64_t RunLengthNs(const HostOptions& options) {
  int ends[2];
  if (pipe(ends) != 0) return 0;
  const pid_t child = fork();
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
    RunProgram(ConfigFor(bare, &host), ShowMain);
    const uint64_t length = MachineNowNs();
    _exit(write(ends[1], &length, sizeof length) == sizeof length ? 0 : 1);
  }
  close(ends[1]);
  uint64_t length = 0;
  if (child < 0 || read(ends[0], &length, sizeof length) != sizeof length) length = 0;
  close(ends[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return length;
}

int RunHeadless(const HostOptions& options) {
  HeadlessHost host(options);
  std::string error;
  if (!options.videoPath.empty() && isatty(STDERR_FILENO)) host.ShowProgress(RunLengthNs(options));
  // Caught from before the outputs open to after they are done, so that no signal leaves a
  // temporary file behind.
  CatchStopSignals();
  if (!host.Open(&error)) {
    ReleaseStopSignals();
    return Fail(error);
  }
  const MachineConfig config = ConfigFor(options, &host);
  const auto wallStart = std::chrono::steady_clock::now();
  const int exitCode = RunProgram(config, ShowMain);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
  if (StopSignalExit() != 0) {  // interrupted: no output is kept
    ReleaseStopSignals();
    return StopSignalExit();
  }
  const bool finished = host.Finish(exitCode, &error);
  ReleaseStopSignals();
  if (!finished) return Fail(error);
  if (StopSignalExit() != 0) return StopSignalExit();  // came while the outputs were completed
  if (exitCode != 0) return exitCode;  // the start guard refused, and its line says all there is
  if (!options.fromScene.empty()) std::fprintf(stderr, "unchained: --from needs the window; ran headless from the start\n");
  std::fprintf(stderr, "unchained: %llu display frames, %.3f s virtual, %.3f s wall\n",
               static_cast<unsigned long long>(host.Frames()), static_cast<double>(MachineNowNs()) / 1e9, wall.count());
  return exitCode;
}

// On a terminal, the show's closing page is left there too, as DOS would leave it. The
// exit code: the program's, or that of a stop signal that cut the page short.
int PrintClosingPage(int exitCode) {
  const TextScreen screen = MachineTextScreen();
  if (exitCode != 0 || !screen.textMode || !screen.modeWasSet || !isatty(STDOUT_FILENO)) return exitCode;
  const ConsoleState console = MachineConsoleState();
  std::fflush(stdout);
  PrintTerminalPage(TerminalPage(screen, console.cursorRow, console.cursorColumn), STDOUT_FILENO);
  return StopSignalExit() != 0 ? StopSignalExit() : exitCode;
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
  int exitCode = 0;
  if (!options->headless && WindowAvailable()) {
    exitCode = RunWindowed(*options, ShowMain, &error);
    if (exitCode == kHostErrorExit && !error.empty()) return Fail(error);
  } else {
    exitCode = RunHeadless(*options);
    if (exitCode == kHostErrorExit) return exitCode;
  }
  return PrintClosingPage(exitCode);
}
