// Host options: everything before the first plain word (one not starting with --); that
// word and all after it, joined by single spaces, are the DOS command tail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/when.h"
#include "platform/machine_profile.h"

struct ShotRequest {
  When when;
  std::string path;
  std::string text;  // WHEN:FILE as given
};

struct HostOptions {
  bool headless = false;
  bool help = false;
  bool version = false;
  std::string tracePath;  // empty: no frame log
  std::string videoPath;  // empty: no video
  std::vector<ShotRequest> shots;
  std::vector<ShotRequest> inspectShots;  // the inspector's view at those moments
  bool inspect = false;                   // the window opens with the inspector beside it
  std::vector<KeyScriptEntry> keys;
  bool timeOfDayGiven = false;
  uint32_t timeOfDayCs = 0;                 // hundredths since midnight
  const MachineProfile* machine = nullptr;  // nullptr: not given
  bool noShortcuts = false;
  // The window.
  int scale = 3;                 // the 4:3 picture at 960x720 for scale 3
  bool fullscreen = false;
  bool nearestFilter = false;    // pure nearest instead of integer prescale and smooth fit
  std::string fromScene;         // empty: from the start
  std::string commandTail;
};

// argv as main receives it (argv[0] is the program). Output paths are checked for
// writability up front. On failure error is one line naming the problem.
std::optional<HostOptions> ParseHostOptions(int argc, const char* const* argv, std::string* error);

// The --help text: a usage line and one line per option.
std::string HostHelpText(const std::string& program);
// The --version line.
std::string HostVersionText();
