// A run of the show in a process of its own (see timeline_forks.h): a survey, which runs
// the whole show on virtual time and reports its frames' times, its scenes and where the
// window starts; or a player, which runs on virtual time up to its first frame and then
// plays on the window in real time, as its socket tells it.
#pragma once

#include "host/cli/options.h"
#include "host/window/timeline_forks.h"
#include "host/window/timeline_link.h"

// Returns the run's exit code: the program's for a player.
int RunTimelineFork(const HostOptions& options, void (*program)(), const RunRequest& request, int fd,
                    TimelineShared* shared);
