/*
 * Turns SIGINT and SIGTERM into a stop request to the machine and an exit code of 128 plus the
 * signal's number: SIGINT (2) gives 130.
 */
#include "host/stop_signals.h"

#include <signal.h>

#include "platform/machine.h"

namespace {

volatile sig_atomic_t signalExit = 0;
struct sigaction previousInt {};
struct sigaction previousTerm {};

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
  // The handlers in place until now are saved for ReleaseStopSignals to put back.
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

void ReleaseStopSignals() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
}

int StopSignalExit() { return signalExit; }
