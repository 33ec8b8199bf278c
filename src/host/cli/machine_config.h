// The emulated PC a run's options ask for, with the host that watches it.
#pragma once

#include "host/cli/options.h"
#include "platform/machine.h"

MachineConfig MachineConfigFor(const HostOptions& options, MachineHost* host);
