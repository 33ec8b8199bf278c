// State the machine's units share with the run loop.
#pragma once

#include <string>

#include "platform/machine.h"

// Thrown by DosHalt and by a host's stop request to leave the program.
struct ProgramEnd {
  int exitCode;
};

extern MachineHost* Host;
extern std::string CommandTail;
