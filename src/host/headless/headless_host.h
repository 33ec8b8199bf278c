// The headless host: runs the show on virtual time as fast as the machine allows and
// records what the VGA showed (frame log, PNG shots). Same options, same bytes out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/cli/schedule.h"
#include "host/common/picture_fit.h"
#include "host/headless/frame_log.h"
#include "host/headless/inspector_shots.h"
#include "host/headless/progress_bar.h"
#include "host/video/video_writer.h"
#include "platform/machine.h"

class HeadlessHost : public MachineHost {
 public:
  explicit HeadlessHost(const HostOptions& options);

  // Opens the outputs; false with error set if one cannot be written.
  bool Open(std::string* error);
  void OnPowerOn() override;
  void OnFrame(const Frame& frame) override;
  void OnScene(std::string_view name) override;
  void OnSceneFrame(uint32_t iteration) override;
  void OnStandardOutput(std::string_view text) override;
  bool WantsPixels() const override { return wantsPixels; }
  bool WantsColours() const override { return !options.videoPath.empty(); }
  // For the frame log's picture hashes and for shots.
  bool WantsImage(const Frame& frame) const override {
    return log != nullptr || schedule.AnyShotOf(frame.number, frame.timeNs);
  }
  // After the program ended: writes the end of the log and reports moments never reached.
  bool Finish(int exitCode, std::string* error);
  uint64_t Frames() const { return frames; }
  // A progress bar on stderr for a run of that length in virtual time.
  void ShowProgress(uint64_t lengthNs) { progress = ProgressBar(lengthNs); }

 private:
  void Fail(const std::string& message);
  bool WriteShots(std::string* error) const;

  // Shots are kept until the run has succeeded, so a failed run leaves no file.
  struct Shot {
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t dac[768] = {};
  };

  HostOptions options;
  Schedule schedule;
  InspectorShots inspectorShots;
  void AddVideoFrame(const Frame& frame);

  std::unique_ptr<FrameLog> log;
  std::unique_ptr<VideoWriter> video;
  PictureRect videoPlace;
  bool videoStarted = false;
  std::vector<Shot> takenShots;
  ProgressBar progress{0};
  bool wantsPixels = false;
  bool pendingCarriageReturn = false;
  uint64_t frames = 0;
  std::string failure;
};
