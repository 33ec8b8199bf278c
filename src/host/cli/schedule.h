// The moments of a key script and of the shots, resolved as the show reaches them: keys
// go to the emulated keyboard, shots pick their frames; so do the first and the last frame
// that the outputs keep (--from and --until).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/options.h"

class Schedule {
 public:
  Schedule(std::vector<KeyScriptEntry> keys, std::vector<ShotRequest> shots);

  // At power-on: keys at 0 are typed ahead, keys at a virtual time are queued.
  void PowerOn();
  // A key added while the show runs, for a moment still to come.
  void AddKey(KeyScriptEntry key);
  void SceneStarted(std::string_view scene, uint64_t nowNs);
  void SceneIteration(std::string_view scene, uint32_t iteration, uint64_t nowNs);
  void FrameShown(uint64_t frame, uint64_t nowNs);
  // The shots to be taken of this frame; call once per frame, before FrameShown.
  std::vector<const ShotRequest*> ShotsOf(uint64_t frame, uint64_t frameTimeNs);
  // Whether ShotsOf would name any shot for this frame.
  bool AnyShotOf(uint64_t frame, uint64_t frameTimeNs) const;
  // The outputs keep frames from the first completed after scene started ("shell": from
  // the first frame on): --from.
  void BeginAt(const std::string& scene);
  // The outputs keep frames from the one a shot at from would take; text is from as written:
  // --at in a headless run.
  void BeginAt(const When& from, const std::string& text);
  // Where the outputs begin as given (a scene, or a moment), or empty: with the first frame.
  const std::string& BeginText() const { return beginText; }
  // The option and its value that say so ("--from water"), for messages.
  std::string BeginOption() const { return beginOption + " " + beginText; }
  // The run ends with the frame that a shot at until would take; text is until as written.
  void EndAt(const When& until, const std::string& text);
  // Whether the outputs keep this frame; call once per frame, before FrameShown.
  bool Keeps(uint64_t frame, uint64_t frameTimeNs);
  // Whether the run ends with this frame; call once per frame, before FrameShown.
  bool Ends(uint64_t frame, uint64_t frameTimeNs);
  // Entries whose moment never came, as written ("key ...", "shot ...", "--from ...",
  // "--until ..."); once the run has ended at its --until, keys are not among them.
  std::vector<std::string> Unreached() const;

 private:
  struct Pending {
    When when;
    bool done = false;
    bool armed = false;  // a shot whose moment has passed: it takes the next frame
    uint64_t atNs = UINT64_MAX;
  };
  void Press(const KeyScriptEntry& key, uint64_t atNs);
  static bool ShotDue(const Pending& p, uint64_t frame, uint64_t frameTimeNs);
  // The shots, the outputs' beginning and their end: moments that pick frames.
  template <typename Visit>
  void ForEachFrameMoment(Visit visit);

  std::vector<KeyScriptEntry> keys;
  std::vector<Pending> keyMoments;
  std::vector<ShotRequest> shots;
  std::vector<Pending> shotMoments;
  Pending begin{When{}, true};
  std::string beginOption;
  std::string beginText;
  Pending end{When{}, true};
  std::string endText;
  std::string scene = "shell";
};
