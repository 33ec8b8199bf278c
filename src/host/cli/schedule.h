// The moments of a key script and of the shots, resolved as the show reaches them: keys
// go to the emulated keyboard, shots pick their frames.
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
  // Entries whose moment never came, as written.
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

  std::vector<KeyScriptEntry> keys;
  std::vector<Pending> keyMoments;
  std::vector<ShotRequest> shots;
  std::vector<Pending> shotMoments;
  std::string scene = "shell";
};
