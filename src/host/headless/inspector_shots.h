// The inspector's view at chosen moments (--inspect-shot), kept until the run has succeeded so
// that a failed run leaves no file. While any is asked for, the machine records what the
// program does to the VGA, frame by frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/cli/options.h"
#include "host/cli/schedule.h"
#include "host/common/inspector_view.h"
#include "platform/frame.h"

class InspectorShots {
 public:
  explicit InspectorShots(std::vector<ShotRequest> requests);
  ~InspectorShots();
  InspectorShots(const InspectorShots&) = delete;
  InspectorShots& operator=(const InspectorShots&) = delete;

  void PowerOn();
  void SceneStarted(std::string_view scene, uint64_t nowNs) { schedule.SceneStarted(scene, nowNs); }
  void SceneIteration(std::string_view scene, uint32_t iteration, uint64_t nowNs) {
    schedule.SceneIteration(scene, iteration, nowNs);
  }
  // Takes the views due at this frame.
  void FrameShown(const Frame& frame, uint64_t nowNs);
  std::vector<std::string> Unreached() const { return schedule.Unreached(); }
  bool Write(std::string* error) const;

 private:
  struct Taken {
    std::string path;
    RgbPicture picture;
  };
  bool wanted = false;
  Schedule schedule;
  std::vector<Taken> taken;
};
