// Host options: everything before the first plain word (one not starting with --); that
// word and all after it, joined by single spaces, are the DOS command tail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/when.h"
#include "host/common/crt_look.h"
#include "host/common/picture_fit.h"
#include "host/common/presentation.h"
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
  std::string videoPath;  // empty: no video; a .gif, .webp or .apng name: a clip
  int clipScale = 0;      // the clip's whole multiple of the picture's size; 0: not given (1)
  bool lossless = false;  // the video as the lossless master (FFV1, Matroska)
  int videoFps = 0;       // 0: every frame at its own time
  PictureLook videoLook = PictureLook::Sharp;  // the H.264 video's
  std::vector<ShotRequest> shots;
  int shotScale = 1;                  // shots enlarged by this whole factor
  std::optional<When> until;          // the run ends with the frame a shot at until would take
  std::string untilText;              // until as given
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
  PictureAspect aspect = PictureAspect::Monitor;  // the window's, the page's and the video's
  PictureLook look = PictureLook::Sharp;         // the window's
  // The window's, at each refresh of the display; none: blend where its presents wait for the
  // refresh, else each frame at its moment.
  std::optional<Presentation> present;
  std::string fromScene;         // empty: from the start; the outputs begin there too
  std::optional<When> at;        // where watching starts; none: from the start (or --from)
  std::string atText;            // --at as given
  bool paused = false;           // start paused there
  std::string saveKeysPath;      // empty: the session's keys are not saved
  std::string commandTail;
};

// argv as main receives it (argv[0] is the program). Output paths are checked for
// writability up front. On failure error is one line naming the problem.
std::optional<HostOptions> ParseHostOptions(int argc, const char* const* argv, std::string* error);

// Where watching starts in the window and the page: --at, or --from's scene as SCENE+0s;
// none: from the start.
std::optional<When> WatchingStart(const HostOptions& options);
// The one line for a start that the show never reaches.
std::string NeverReachedMessage(const HostOptions& options);

// The --help text, which the manual page is made from: a usage line and a paragraph, then
// sections, each a title line ending in a colon, rows of a term and its text from the 28th
// column (or after two spaces), and lines of plain text.
std::string HostHelpText(const std::string& program);
// The --version line.
std::string HostVersionText();
