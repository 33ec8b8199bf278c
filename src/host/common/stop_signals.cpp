#include "host/common/stop_signals.h"

#include <signal.h>

#include <iterator>

#include "platform/machine.h"

namespace {

volatile sig_atomic_t signalExit = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kStopSignals)] {};

void OnSignal(int signal) {
  signalExit = 128 + signal;
  MachineRequestStop(128 + signal);
}

}  // namespace

void CatchStopSignals() {
  signalExit = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &previous[i]);
}

void ReleaseStopSignals() {
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
}

int StopSignalExit() { return signalExit; }
