// The window host: the show in real time, at 4:3 with its overscan border, keys from the
// host keyboard as PC scan codes. Which backend exists is decided by the build.
#pragma once

#include <string>

#include "host/cli/options.h"

// Whether a window can be opened here: a backend is built in and a display is set.
bool WindowAvailable();

// Plays program (the show) in a window and keeps its closing page until a key or the
// window's close; the outputs are written when the show ends, before the page waits. Returns
// the exit code: the program's, 0 for a closed window, 128 + the signal for SIGINT, SIGTERM
// or SIGHUP when the caller has caught them (CatchStopSignals); 2 with error set when the
// window cannot be opened or an output fails.
int RunWindowed(const HostOptions& options, void (*program)(), std::string* error);
