// The window with a timeline: pause, step and seek to any moment, exact to the frame. The
// window's process owns the window and its events; each run of the show is a process of
// its own that draws on the window (see timeline_run.h), and a seek starts a new run that
// replaces the one on the window once its first frame is ready.
#pragma once

#include <string>

#include "host/cli/options.h"

// RunWindowed's contract, or kTimelineUnavailable (its window closed again) where the window
// cannot be drawn on from another process (not X11 with a local display).
inline constexpr int kTimelineUnavailable = -1;
int RunTimelineWindow(const HostOptions& options, void (*program)(), std::string* error);
