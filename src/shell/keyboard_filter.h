// The keyboard filter: while the show runs, only the Esc press reaches the BIOS keyboard
// handler; every other keyboard event is acknowledged and dropped at interrupt time.
#pragma once

// Links the filter's exit step into the exit chain and points interrupt vector 9 at it.
void InstallKeyboardFilter();
