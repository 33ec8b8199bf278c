#include "platform/machine_profile.h"

#include <cstring>

// Costs follow the bus: an ISA VGA takes about a microsecond per I/O cycle and a few
// hundred nanoseconds per memory byte; local-bus cards are several times faster.
const MachineProfile MachineProfiles[] = {
    {"dx2-66", "486DX2 at 66 MHz, 16-bit ISA VGA (the default)",
     800, 700, 800, 400, 400, 800, 5000, 20000, 15000000},
    {"sx-16", "386SX at 16 MHz, 8-bit ISA VGA",
     1500, 1400, 1200, 900, 1800, 3600, 20000, 80000, 40000000},
    {"p90-pci", "Pentium at 90 MHz, PCI VGA",
     400, 300, 250, 80, 100, 120, 1500, 6000, 8000000},
    {nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

const MachineProfile& DefaultMachineProfile = MachineProfiles[0];

const MachineProfile* FindMachineProfile(std::string_view name) {
  for (const MachineProfile* p = MachineProfiles; p->name != nullptr; ++p) {
    if (name == p->name) return p;
  }
  return nullptr;
}
