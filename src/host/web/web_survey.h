// The page's survey: the whole show on virtual time, without pixels, for the timeline: each
// frame's time and each scene's first frame go to the page as the show reaches them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/cli/options.h"
#include "host/cli/schedule.h"
#include "platform/machine.h"

class WebSurveyHost : public MachineHost {
 public:
  explicit WebSurveyHost(const HostOptions& options);

  void OnPowerOn() override;
  void OnFrame(const Frame& frame) override;
  void OnScene(std::string_view name) override;
  void OnSceneFrame(uint32_t iteration) override;
  bool WantsPixels() const override { return false; }
  bool WantsImage(const Frame&) const override { return false; }
  // The times not yet sent, then the number of frames.
  void End();

 private:
  void SendTimes();

  Schedule schedule;
  std::vector<double> timesNs;  // exact as doubles for over 100 days
  uint64_t sentFrames = 0;
  uint64_t frames = 0;
};
