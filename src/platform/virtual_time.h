// Virtual time: a nanosecond counter that only platform calls advance. Each call first
// lets every event that is due happen (frames at the start of vertical retrace, keyboard
// interrupts), then takes effect at the current time, then charges its cost.
#pragma once

#include <csignal>
#include <cstdint>

#include "platform/machine_profile.h"

extern uint64_t VirtualNowNs;
extern uint64_t NextEventNs;
extern volatile std::sig_atomic_t StopRequested;
extern const MachineProfile* Profile;
extern bool ShortcutsAllowed;  // see MachineConfig::shortcuts

// Handles everything due at VirtualNowNs; may call the host and interrupt handlers.
void ProcessDueEvents();
// To be called when something changed the time of the next event.
void RecomputeNextEvent();
// To be called when the display timing was re-anchored.
void ScheduleNextRetrace();

// Nothing due: a call may go ahead without ProcessDueEvents.
inline bool NothingDue() { return VirtualNowNs < NextEventNs && !StopRequested; }

inline void PlatformEnter() {
  if (!NothingDue()) ProcessDueEvents();
}

inline void Charge(uint32_t ns) { VirtualNowNs += ns; }
