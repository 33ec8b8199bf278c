// The runs of the show for the timeline, each forked from a process that was forked before
// the window opened and before any other thread started, so that every run begins from the
// program as it was before the show's first step.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct RunRequest {
  bool survey = false;     // else a player
  uint64_t firstFrame = 0;  // a player's first frame on the window
  bool paused = false;
  // A player that never lands: it makes a snapshot every so many frames (see TimelineMessage::Become).
  uint64_t snapshotEvery = 0;
  unsigned long window = 0;  // the X window a player draws on
  std::string display;
  std::string keys;  // typed in the window: a key script, or empty

  std::string Encode() const;
  static RunRequest Decode(const std::string& text);
};

class ShowForks {
 public:
  // Forks the process that forks the runs; run is what each run does, on its end of the
  // run's socket, and returns its exit code. Call while this process has one thread.
  bool Start(std::function<int(const RunRequest&, int fd)> run);
  ~ShowForks();

  struct Run {
    pid_t pid = -1;
    int fd = -1;  // the window's end of the run's socket; closing it ends the run, keeping nothing
  };
  std::optional<Run> Spawn(const RunRequest& request);

 private:
  pid_t forker = -1;
  int socket = -1;
};
