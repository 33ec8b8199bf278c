// What each platform operation costs in virtual time on a period PC. The show's own
// computation is free; only its dealings with the hardware and the BIOS/DOS take time.
#pragma once

#include <cstdint>
#include <string_view>

struct MachineProfile {
  const char* name;
  const char* description;
  uint32_t portInNs;         // one IN from an ISA port
  uint32_t portOutNs;        // one OUT (a word OUT counts as two)
  uint32_t videoReadNs;      // one byte read from video memory
  uint32_t videoWriteNs;     // one byte written to video memory
  uint32_t videoWordWriteNs;
  uint32_t videoDwordWriteNs;
  uint32_t biosCallNs;       // INT 16h services, cursor set
  uint32_t dosCallNs;        // INT 21h services
  uint32_t modeSetNs;        // INT 10h mode set including its memory clear
};

extern const MachineProfile& DefaultMachineProfile;

// The profile of that name, or nullptr.
const MachineProfile* FindMachineProfile(std::string_view name);
// All profiles, ending with a null name.
extern const MachineProfile MachineProfiles[];
