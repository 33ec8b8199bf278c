/*
 * Turns the command line into a HostOptions and builds the help text from the same option table,
 * so the two cannot list different options. Words starting with "--" are looked up in the table,
 * which either sets a flag or calls a setter that checks the value; the remaining words become the
 * show's command tail. Checks that involve several options run only after the last one is read, so
 * options may come in any order. The first failure ends the parse with one message, which is made
 * printable on the way out.
 */
#include "host/cli/options.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string_view>

#include "host/cli/hotkeys.h"
#include "host/common/output_file.h"
#include "host/video/clip_formats.h"
#include "shell/start_guard.h"

namespace {

constexpr uint32_t CsPerSecond = 100;
// The tail area of the program segment prefix is 128 bytes: a count byte, the leading blank, these
// 125 characters and the closing CR.
constexpr size_t MaxCommandTail = 125;
constexpr int kLeastFps = 1;
constexpr int kMostFps = 240;

bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

// A FILE option's value: given once, and a name.
bool SetFileName(std::string* path, std::string_view option, std::string_view value, std::string* error) {
  if (!path->empty()) return Fail(error, std::string(option) + " given twice");
  // An empty name must be refused, because an empty path is how the rest of the code recognises
  // that the option was not given, including the test for a repeat above.
  if (value.empty()) return Fail(error, std::string(option) + " needs a file name");
  *path = std::string(value);
  return true;
}

bool SetTrace(HostOptions* options, std::string_view value, std::string* error) {
  return SetFileName(&options->tracePath, "--trace", value, error);
}

bool SetVideo(HostOptions* options, std::string_view value, std::string* error) {
  if (!options->videoPath.empty()) return Fail(error, "--video given twice");
  // The ending alone selects the kind of output, and CheckVideoOptions later reads the same ending
  // to decide which other options fit. A name with another ending is refused here, before any of
  // that.
  if (!value.ends_with(".mp4") && !value.ends_with(".mkv") && FindClipFormat(value) == nullptr) {
    return Fail(error, "bad --video \"" + std::string(value) + "\": name it .mp4, .mkv, .gif, .webp or .apng");
  }
  options->videoPath = std::string(value);
  return true;
}

bool SetFps(HostOptions* options, std::string_view value, std::string* error) {
  if (options->videoFps != 0) return Fail(error, "--fps given twice");
  int fps = 0;
  // Checking for one to three digits first means std::stoi can neither throw nor overflow.
  // Anything else leaves fps at 0, which the range test below refuses: "240" passes, while "1000"
  // has four characters and fails as 0. Since 0 is never accepted, it can stand for "not given" in
  // videoFps.
  const bool digits = !value.empty() && value.size() <= 3 && value.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) fps = std::stoi(std::string(value));
  if (fps < kLeastFps || fps > kMostFps) {
    return Fail(error, "bad --fps \"" + std::string(value) + "\": expected a whole number from " +
                           std::to_string(kLeastFps) + " to " + std::to_string(kMostFps));
  }
  options->videoFps = fps;
  return true;
}

// WHEN:FILE of a shot option (--shot, --inspect-shot).
bool ParseShot(std::string_view option, std::string_view value, std::vector<ShotRequest>* shots, std::string* error) {
  const std::string bad = "bad " + std::string(option) + " \"" + std::string(value) + "\": ";
  // The first colon divides the value, so the file name may itself contain colons: "f1234:a:b.png"
  // is frame 1234 saved to "a:b.png". A value ending at that colon has no file name and is
  // refused.
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos || colon + 1 == value.size()) return Fail(error, bad + "expected WHEN:FILE");
  std::string reason;
  std::optional<When> when = ParseWhen(value.substr(0, colon), &reason);
  if (!when) return Fail(error, bad + reason);
  // The moment "0" is meant for keys typed ahead. It parses as a valid WHEN, so it has to be
  // turned away here.
  if (when->kind == When::Kind::BeforeStart) return Fail(error, bad + "no frame is shown before the start");
  // The request keeps the moment, the file name and the whole value as typed, in that order.
  shots->push_back({std::move(*when), std::string(value.substr(colon + 1)), std::string(value)});
  return true;
}

// A whole enlargement, 1 to 8: "N" as --scale and --shot-scale take it, into *factor.
bool SetFactor(int* factor, std::string_view option, std::string_view value, std::string* error) {
  // Exactly one character is accepted, so "08" and "10" fail along with "0" and "9". A stored
  // factor is therefore at least 1, which lets SetClipScale use 0 as its "not given" mark. On
  // failure the factor is left as it was.
  const bool digit = value.size() == 1 && value[0] >= '1' && value[0] <= '8';
  if (!digit) return Fail(error, "bad " + std::string(option) + " \"" + std::string(value) + "\": expected 1 to 8");
  *factor = value[0] - '0';
  return true;
}

bool SetShotScale(HostOptions* options, std::string_view value, std::string* error) {
  // A repeated --shot-scale is allowed and the last one wins, as it does for --scale; --clip-scale
  // refuses a repeat.
  return SetFactor(&options->shotScale, "--shot-scale", value, error);
}

bool SetUntil(HostOptions* options, std::string_view value, std::string* error) {
  if (options->until) return Fail(error, "--until given twice");
  std::string reason;
  std::optional<When> when = ParseWhen(value, &reason);
  if (!when) return Fail(error, "bad --until \"" + std::string(value) + "\": " + reason);
  if (when->kind == When::Kind::BeforeStart) {
    return Fail(error, "bad --until \"" + std::string(value) + "\": no frame is shown before the start");
  }
  options->until = std::move(*when);
  // The text is kept beside the parsed moment, in the form the user typed.
  options->untilText = std::string(value);
  return true;
}

bool AddShot(HostOptions* options, std::string_view value, std::string* error) {
  return ParseShot("--shot", value, &options->shots, error);
}

bool AddInspectShot(HostOptions* options, std::string_view value, std::string* error) {
  return ParseShot("--inspect-shot", value, &options->inspectShots, error);
}

bool SetKeys(HostOptions* options, std::string_view value, std::string* error) {
  // An empty list can mean "not given" because ParseKeyScript refuses an empty script. Its message
  // already names the bad entry, so it is passed on without a prefix.
  if (!options->keys.empty()) return Fail(error, "--keys given twice");
  std::optional<std::vector<KeyScriptEntry>> keys = ParseKeyScript(value, error);
  if (!keys) return false;
  options->keys = std::move(*keys);
  return true;
}

// Two decimal digits at text[at], at most max.
std::optional<uint32_t> TwoDigits(std::string_view text, size_t at, uint32_t max) {
  // Reads two characters without a bounds check, so the caller must ensure that at + 1 lies inside
  // the text. With a max of 59, "59" gives 59, while "60" and "5x" give nothing.
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
  const uint32_t value = static_cast<uint32_t>((high - '0') * 10 + (low - '0'));
  if (value > max) return std::nullopt;
  return value;
}

bool SetTimeOfDay(HostOptions* options, std::string_view value, std::string* error) {
  if (options->timeOfDayGiven) return Fail(error, "--time-of-day given twice");
  // The length is tested before the separators, so a short value is never indexed past its end.
  // The same test guards the TwoDigits calls below, whose last read is at index 10 of 11
  // characters.
  const bool shaped = value.size() == 11 && value[2] == ':' && value[5] == ':' && value[8] == '.';
  const std::optional<uint32_t> hours = shaped ? TwoDigits(value, 0, 23) : std::nullopt;
  const std::optional<uint32_t> minutes = shaped ? TwoDigits(value, 3, 59) : std::nullopt;
  const std::optional<uint32_t> seconds = shaped ? TwoDigits(value, 6, 59) : std::nullopt;
  const std::optional<uint32_t> hundredths = shaped ? TwoDigits(value, 9, 99) : std::nullopt;
  if (!hours || !minutes || !seconds || !hundredths) {
    return Fail(error, "bad --time-of-day \"" + std::string(value) +
                           "\": expected HH:MM:SS.cc from 00:00:00.00 to 23:59:59.99");
  }
  // A separate flag is needed because 0 is a real time, midnight, and cannot also mean "not
  // given".
  options->timeOfDayGiven = true;
  // Hundredths of a second since midnight: 12:34:56.78 is 754 minutes, then 45296 seconds, then
  // 4529678. The largest, 23:59:59.99, is 8639999 and fits easily in 32 bits.
  options->timeOfDayCs = ((*hours * 60 + *minutes) * 60 + *seconds) * CsPerSecond + *hundredths;
  return true;
}

std::string ProfileNames() {
  std::string names;
  // The profile table ends with a row whose name is null, so a new profile must go before that
  // row.
  for (const MachineProfile* profile = MachineProfiles; profile->name != nullptr; ++profile) {
    if (!names.empty()) names += ", ";
    names += profile->name;
  }
  return names;
}

bool SetMachine(HostOptions* options, std::string_view value, std::string* error) {
  if (options->machine != nullptr) return Fail(error, "--machine given twice");
  options->machine = FindMachineProfile(value);
  // A null machine means "not given", and MachineConfigFor then keeps the default profile. An
  // unknown name must therefore fail here, or it would silently run the default.
  if (options->machine == nullptr) {
    return Fail(error, "unknown machine \"" + std::string(value) + "\" (machines: " + ProfileNames() + ")");
  }
  return true;
}

bool SetScale(HostOptions* options, std::string_view value, std::string* error) {
  return SetFactor(&options->scale, "--scale", value, error);
}

bool SetClipScale(HostOptions* options, std::string_view value, std::string* error) {
  if (options->clipScale != 0) return Fail(error, "--clip-scale given twice");
  return SetFactor(&options->clipScale, "--clip-scale", value, error);
}

bool SetFilter(HostOptions* options, std::string_view value, std::string* error) {
  if (value != "nearest" && value != "sharp") {
    return Fail(error, "bad --filter \"" + std::string(value) + "\": expected sharp or nearest");
  }
  // Assigned on both values rather than only set for "nearest", so that a later "--filter sharp"
  // undoes an earlier "--filter nearest".
  options->nearestFilter = value == "nearest";
  return true;
}

bool ParseLook(PictureLook* look, std::string_view option, std::string_view value, std::string* error) {
  // Shared by --look and --video-look, which store into different fields; the option name is
  // passed only for the message. Whether a crt look suits the video is left to CheckVideoOptions,
  // since --video may come later.
  if (value != "sharp" && value != "crt") {
    return Fail(error, "bad " + std::string(option) + " \"" + std::string(value) + "\": expected sharp or crt");
  }
  *look = value == "crt" ? PictureLook::Crt : PictureLook::Sharp;
  return true;
}

bool SetLook(HostOptions* options, std::string_view value, std::string* error) {
  return ParseLook(&options->look, "--look", value, error);
}

bool SetVideoLook(HostOptions* options, std::string_view value, std::string* error) {
  return ParseLook(&options->videoLook, "--video-look", value, error);
}

bool SetPresent(HostOptions* options, std::string_view value, std::string* error) {
  const std::optional<Presentation> how = PresentationNamed(value);
  if (!how) return Fail(error, "bad --present \"" + std::string(value) + "\": expected exact, nearest or blend");
  options->present = *how;
  return true;
}

bool SetAspect(HostOptions* options, std::string_view value, std::string* error) {
  if (value != "4:3" && value != "square") {
    return Fail(error, "bad --aspect \"" + std::string(value) + "\": expected 4:3 or square");
  }
  options->aspect = value == "square" ? PictureAspect::Square : PictureAspect::Monitor;
  return true;
}

bool SetFrom(HostOptions* options, std::string_view value, std::string* error) {
  // Only the name is checked here. The scene becomes a moment in WatchingStart, and a clash with
  // --at is found in ParseAll once both can have been read.
  if (!IsSceneName(value)) return Fail(error, "bad --from \"" + std::string(value) + "\": not a scene name");
  options->fromScene = std::string(value);
  return true;
}

bool SetAt(HostOptions* options, std::string_view value, std::string* error) {
  if (options->at) return Fail(error, "--at given twice");
  std::string reason;
  std::optional<When> when = ParseWhen(value, &reason);
  if (!when) return Fail(error, "bad --at \"" + std::string(value) + "\": " + reason);
  // Unlike --until, this accepts the moment before the start, so "--at 0" is a valid way to begin.
  options->at = std::move(*when);
  options->atText = std::string(value);
  return true;
}

bool SetSaveKeys(HostOptions* options, std::string_view value, std::string* error) {
  return SetFileName(&options->saveKeysPath, "--save-keys", value, error);
}

// One option of the command line. A row with an empty valueName must have a flag and a row with a
// valueName must have an apply function, because ParseOption uses the one or the other on that
// basis without testing for null.
struct OptionRow {
  std::string_view name;
  std::string_view valueName;  // empty: the option takes no value
  std::string_view help;
  bool HostOptions::*flag;  // set by a flag
  bool (*apply)(HostOptions* options, std::string_view value, std::string* error);
};

// Adding a row here is enough for an option to be both parsed and listed in the help, which shows
// the rows in this order.
constexpr OptionRow Options[] = {
    {"--headless", "", "run on virtual time only, without a window", &HostOptions::headless, nullptr},
    {"--trace", "FILE", "write the frame log (JSON lines) to FILE", nullptr, SetTrace},
    {"--video", "FILE", "record the show as a video (H.264, .mp4 or .mkv) or a clip (.gif, .webp, .apng)", nullptr, SetVideo},
    {"--clip-scale", "N", "a clip's pixels: N x N per pixel of the mode's picture, 1 to 8 (default 1)", nullptr, SetClipScale},
    {"--lossless", "", "make the video the lossless master: FFV1 in .mkv, 720x480, the show's exact colours", &HostOptions::lossless, nullptr},
    {"--video-look", "sharp|crt", "the H.264 video's picture: as the window's --look (default sharp)", nullptr, SetVideoLook},
    {"--fps", "N", "resample the video to a constant N frames a second (1 to 240)", nullptr, SetFps},
    {"--shot", "WHEN:FILE", "save the frame shown at WHEN as a PNG (repeatable)", nullptr, AddShot},
    {"--shot-scale", "N", "shots enlarged N times, 1 to 8 (default 1)", nullptr, SetShotScale},
    {"--until", "WHEN", "end the run with the frame shown at WHEN, its outputs complete", nullptr, SetUntil},
    {"--inspect-shot", "WHEN:FILE", "save the inspector's view (planes, DAC, registers, beam) at WHEN as a PNG (repeatable)", nullptr, AddInspectShot},
    {"--inspect", "", "in the window, open the inspector beside the picture (Tab toggles)", &HostOptions::inspect, nullptr},
    {"--keys", "SCRIPT", "type keys: KEY@WHEN or KEY@WHEN~SECONDS, comma-separated", nullptr, SetKeys},
    {"--time-of-day", "HH:MM:SS.cc", "the DOS clock's time at power-on", nullptr, SetTimeOfDay},
    {"--machine", "PROFILE", "the emulated PC's speed profile", nullptr, SetMachine},
    {"--no-shortcuts", "", "scan out every frame in full (the same output, only slower)", &HostOptions::noShortcuts, nullptr},
    {"--scale", "N", "window size: the picture at N x 320 by N x 240, 1 to 8 (default 3)", nullptr, SetScale},
    {"--fullscreen", "", "start in fullscreen (F11 or Alt+Enter toggles)", &HostOptions::fullscreen, nullptr},
    {"--filter", "sharp|nearest", "scaling: integer prescale then smooth (default), or nearest", nullptr, SetFilter},
    {"--look", "sharp|crt", "the window's picture: its pixels as they are (default), or a monitor's scan lines", nullptr, SetLook},
    {"--present", "exact|nearest|blend", "each display refresh: its frames mixed, the one then on screen, or each at its moment (default: blend where presents wait for the refresh, else exact)", nullptr, SetPresent},
    {"--aspect", "4:3|square", "every mode filling 4:3 as on a monitor (default), or square pixels", nullptr, SetAspect},
    {"--from", "SCENE", "outputs begin at that scene; the window runs headless up to it (--at SCENE+0s)", nullptr, SetFrom},
    {"--at", "WHEN", "start watching at that moment in the window; headless, the outputs begin there", nullptr, SetAt},
    {"--paused", "", "start paused (Space or P resumes)", &HostOptions::paused, nullptr},
    {"--save-keys", "FILE", "write the session's keys, typed and scripted, as a key script to FILE", nullptr, SetSaveKeys},
    {"--help", "", "show this help and exit", &HostOptions::help, nullptr},
    {"--version", "", "show the version and exit", &HostOptions::version, nullptr},
};

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : Options) {
    // Names must match in full: an abbreviation such as "--head" is an unknown option.
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Parses argv[*index] (and its value), advancing *index past what it used.
bool ParseOption(int argc, const char* const* argv, int* index, HostOptions* options, std::string* error) {
  const std::string_view word = argv[*index];
  // Only the first '=' divides name from value, so a value may contain more of them. Without one,
  // substr takes the whole word as the name.
  const size_t equals = word.find('=');
  const std::string_view name = word.substr(0, equals);
  const OptionRow* row = FindOption(name);
  ++*index;
  if (row == nullptr) return Fail(error, "unknown option " + std::string(name));
  if (row->valueName.empty()) {
    // Even an empty value is refused for a flag, so "--paused=" fails rather than being taken as
    // "--paused".
    if (equals != std::string_view::npos) return Fail(error, "option " + std::string(name) + " takes no value");
    options->*(row->flag) = true;
    return true;
  }
  // "--fps=60" uses one word and "--fps 60" uses two, and index ends just past whichever was used.
  // "--trace=" passes an empty value on, leaving the setter to refuse it.
  if (equals != std::string_view::npos) return row->apply(options, word.substr(equals + 1), error);
  if (*index >= argc) {
    return Fail(error, "option " + std::string(name) + " needs a value " + std::string(row->valueName));
  }
  // The next word is taken as the value whatever it looks like: "--trace --video" traces to a file
  // called "--video".
  return row->apply(options, argv[(*index)++], error);
}

// Two outputs name the same file if their directories resolve to the same place.
std::filesystem::path ResolvedPath(const std::string& path) {
  std::error_code ignored;
  // An output need not exist yet, which weakly_canonical allows where canonical would fail. On an
  // error it returns an empty path, and the path as written is then compared instead, so this step
  // itself does not fail the run.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
  return resolved.empty() ? std::filesystem::path(path) : resolved;
}

// Options that only make sense with others.
bool CheckVideoOptions(const HostOptions& options, std::string* error) {
  if (options.lossless && options.videoPath.empty()) return Fail(error, "--lossless needs --video FILE.mkv");
  if (options.lossless && !options.videoPath.ends_with(".mkv")) {
    return Fail(error, "--lossless needs a Matroska file: name the video .mkv");
  }
  if (options.videoFps != 0 && options.videoPath.empty()) return Fail(error, "--fps needs --video FILE");
  // From here a non-zero videoFps is known to have a video name, so only the kind of file remains
  // to be tested for it.
  const bool clip = FindClipFormat(options.videoPath) != nullptr;
  if (options.videoFps != 0 && clip) return Fail(error, "--fps resamples .mp4 and .mkv videos; a clip keeps the show's clock");
  if (options.clipScale != 0 && !clip) return Fail(error, "--clip-scale needs --video with a .gif, .webp or .apng name");
  // The crt look needs a video that is neither a clip nor lossless: "--video a.mkv --video-look
  // crt" passes, but adding --lossless makes it fail.
  if (options.videoLook == PictureLook::Crt && (options.videoPath.empty() || clip || options.lossless)) {
    return Fail(error, "--video-look crt is for an H.264 video: --video FILE.mp4 or .mkv, not lossless");
  }
  return true;
}

bool CheckOutputs(const HostOptions& options, std::string* error) {
  // Gathers every file the run would write, so that a clash is found between different kinds of
  // output as well as between two shots. A new output option has to be added to this list to be
  // covered.
  std::vector<std::string> paths;
  if (!options.tracePath.empty()) paths.push_back(options.tracePath);
  if (!options.videoPath.empty()) paths.push_back(options.videoPath);
  for (const ShotRequest& shot : options.shots) paths.push_back(shot.path);
  if (!options.saveKeysPath.empty()) paths.push_back(options.saveKeysPath);
  for (const ShotRequest& shot : options.inspectShots) paths.push_back(shot.path);
  std::vector<std::filesystem::path> seen;
  for (const std::string& path : paths) {
    if (!CheckOutputPath(path, error)) return false;
    const std::filesystem::path resolved = ResolvedPath(path);
    for (const std::filesystem::path& other : seen) {
      // Each path is compared with those before it, so the message names the later of the two in
      // the order gathered above, which need not be the order typed.
      if (other == resolved) return Fail(error, "two outputs write to " + path);
    }
    seen.push_back(resolved);
  }
  return true;
}

// Control characters from the command line shown as \xNN, so that the message stays one line.
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with
    // 0x20. The cast keeps them, so UTF-8 file names come through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    constexpr char kHex[] = "0123456789abcdef";
    // High four bits first, then the low four: a newline, 0x0A, becomes \x0a.
    shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]};
  }
  return shown;
}

std::optional<HostOptions> ParseAll(int argc, const char* const* argv, std::string* error) {
  HostOptions options;
  int index = 1;
  // Options stop at the first word that does not start with "--"; after that such words belong to
  // the show, so "--scale 2 WORD --x" leaves the tail "WORD --x". A bare "--" is no separator: it
  // is looked up like an option and refused as unknown.
  while (index < argc && std::string_view(argv[index]).starts_with("--")) {
    if (!ParseOption(argc, argv, &index, &options, error)) return std::nullopt;
  }
  // The words are joined with single blanks, so the show cannot tell one quoted argument with a
  // blank from two. The blank before the first word is not added here but in MachineConfigFor, and
  // is not counted in the limit below.
  for (const int first = index; index < argc; ++index) {
    if (index > first) options.commandTail += ' ';
    options.commandTail += argv[index];
  }
  // The program segment prefix holds the tail with its leading blank and a closing CR.
  if (options.commandTail.size() > MaxCommandTail) {
    Fail(error, "the words after the options are longer than DOS allows (" + std::to_string(MaxCommandTail) + " characters)");
    return std::nullopt;
  }
  if (options.at && !options.fromScene.empty()) {
    Fail(error, "--at and --from both say where to start: give one");
    return std::nullopt;
  }
  // These need the complete set of options, hence their place after the loop. They run for --help
  // and --version too, which only set flags here and are left for the caller to act on.
  if (!CheckVideoOptions(options, error) || !CheckOutputs(options, error)) return std::nullopt;
  return options;
}

}  // namespace

// The moment at which watching begins, or nothing for a run watched from its start. --at takes
// precedence, and ParseAll has already refused it together with --from. The scene "shell" counts
// as the start, and any other scene becomes a SceneTime moment with the offset left at its
// default.
std::optional<When> WatchingStart(const HostOptions& options) {
  if (options.at) return options.at;
  if (options.fromScene.empty() || options.fromScene == "shell") return std::nullopt;
  When when;
  when.kind = When::Kind::SceneTime;
  when.scene = options.fromScene;
  return when;
}

// Meant for a run where WatchingStart gave a moment. With neither option set it would name an
// empty --from.
std::string NeverReachedMessage(const HostOptions& options) {
  return (options.at ? "--at " + options.atText : "--from " + options.fromScene) + ": the show never reaches that moment";
}

namespace {

struct HelpRow {
  std::string_view term;
  std::string_view text;
};

constexpr HelpRow KeyScriptRows[] = {
    {"KEY@WHEN", "press and release KEY at the moment WHEN"},
    {"KEY@WHEN~SECONDS", "hold KEY down that long from WHEN"},
    {"esc, enter, space, tab", "those keys, as KEY"},
    {"a to z, A to Z", "a letter (upper case adds Shift)"},
    {"0 to 9, *, +, -, .", "a digit or one of those signs"},
};

constexpr HelpRow MomentRows[] = {
    {"0", "before the program starts (typed ahead)"},
    {"12.5s", "virtual seconds since power-on"},
    {"f1234", "that display frame"},
    {"SCENE+2.5s", "seconds after that scene started"},
    {"SCENE#10", "just before that scene's frame-loop iteration 10"},
};

constexpr HelpRow ExitStatusRows[] = {
    {"0", "the show ran to its end, or its window was closed"},
    {"1", "WORD was not the launch word"},
    {"2", "a bad option or key script (one line on stderr, no file written)"},
    {"129, 130, 143", "stopped by SIGHUP, SIGINT or SIGTERM (during the show no output file is kept)"},
};

// One row of the help: the term, then its text from the 28th column (or after two spaces).
void AppendHelpRow(std::string* help, std::string_view term, std::string_view text) {
  std::string left = "  ";
  left.append(term);
  // The column is at least 28 wide, and a longer term pushes its text right instead of being cut.
  // "  --headless" is 12 characters and is padded to 28; "  --present exact|nearest|blend" is 31,
  // so its text starts after 33.
  left.resize(std::max<size_t>(left.size() + 2, 28), ' ');
  help->append(left).append(text).append("\n");
}

void AppendHelpRows(std::string* help, std::span<const HelpRow> rows) {
  for (const HelpRow& row : rows) AppendHelpRow(help, row.term, row.text);
}

}  // namespace

// The one way out for parse errors. Messages quote words from the command line as typed, so
// escaping them here covers the setters and checks without each having to do it.
std::optional<HostOptions> ParseHostOptions(int argc, const char* const* argv, std::string* error) {
  std::optional<HostOptions> options = ParseAll(argc, argv, error);
  if (!options) *error = Printable(*error);
  return options;
}

// Builds the whole help text as one string. Options, key scripts, moments, window keys and exit
// statuses each come from a table, and AppendHelpRow lays out each table row, so the columns line
// up across sections.
std::string HostHelpText(const std::string& program) {
  std::string text = "usage: " + program + " [OPTION]... WORD [ARGUMENT]...\n";
  text += "A 1990s VGA demo show on an emulated PC. It plays in a window where there is a display,\n";
  text += "else headless on virtual time. The options come before WORD; WORD and the words after it\n";
  text += "are the show's command line, and the show plays only when WORD is its launch word, " +
          std::string(LaunchWord) + ".\n";
  text += "\nOptions:\n";
  for (const OptionRow& row : Options) {
    std::string term(row.name);
    if (!row.valueName.empty()) term.append(" ").append(row.valueName);
    AppendHelpRow(&text, term, row.help);
  }
  text += "\nKey scripts:\nSCRIPT is KEY@WHEN entries, comma-separated, such as esc@2.5s,A@cube+1s~0.5.\n";
  AppendHelpRows(&text, KeyScriptRows);
  text += "\nMoments:\nWHEN, in key scripts, --shot and --until, is one of these; a shot is the first frame completed after it.\n";
  AppendHelpRows(&text, MomentRows);
  // Added separately because the scene list is put together at run time, while the HelpRow tables
  // are constexpr views of fixed text.
  AppendHelpRow(&text, "SCENE", "one of " + SceneNameList(", ") + " (also for --from)");
  text += "\nKeys in the window:\n";
  // All the window's keys are listed, including those whose inPage is false, since this help
  // describes the window.
  for (const HotkeyRow& row : Hotkeys()) AppendHelpRow(&text, row.keys, row.action);
  text += "When the show ends its closing page stays until a key is pressed or the window is closed.\n";
  text += "\nExit status:\n";
  AppendHelpRows(&text, ExitStatusRows);
  return text;
}

std::string HostVersionText() { return std::string("unchained ") + UNCHAINED_VERSION + "\n"; }
