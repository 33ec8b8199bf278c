/*
 * Copies a run's options into a machine configuration, keeping the default profile and start time
 * unless given, and puts a blank before a non-empty command tail.
 */
#include "host/cli/machine_config.h"

MachineConfig MachineConfigFor(const HostOptions& options, MachineHost* host) {
  MachineConfig config;
  if (options.machine != nullptr) config.profile = options.machine;
  if (options.timeOfDayGiven) config.startTimeOfDayCs = options.timeOfDayCs;
  config.commandTail = options.commandTail.empty() ? "" : " " + options.commandTail;
  config.host = host;
  config.shortcuts = !options.noShortcuts;
  return config;
}
