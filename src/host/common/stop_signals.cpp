/*
 * Keeps a stop signal's exit code for later reading and hands it to the machine layer from the
 * handler.
 */
#include "host/common/stop_signals.h"

#include <signal.h>

#include "platform/machine.h"

namespace {

volatile sig_atomic_t signalExit = 0;

void OnSignal(int signal) {
  signalExit = 128 + signal;
  MachineRequestStop(128 + signal);
}

}  // namespace

void CatchStopSignals() {
  signalExit = 0;
  // Zeroed flags leave out SA_RESTART, so a blocking call can return early with EINTR.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignalExit() { return signalExit; }
