// The headless host: runs the show on virtual time as fast as the machine allows and
// records what the VGA showed (frame log, PNG shots, video) from the --from scene to the
// --until moment, or the whole run. Same options, same bytes out.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/cli/schedule.h"
#include "host/headless/frame_log.h"
#include "host/headless/inspector_shots.h"
#include "host/headless/progress_bar.h"
#include "host/video/clip_writer.h"
#include "host/video/video_writer.h"
#include "platform/machine.h"

class HeadlessHost : public MachineHost {
 public:
  explicit HeadlessHost(const HostOptions& options);

  // Opens the outputs; false with error set if one cannot be written.
  bool Open(std::string* error);
  void OnPowerOn() override;
  // A key typed while the show runs, for a moment still to come (a later frame, or this
  // frame's from inside OnFrame before this class's).
  void AddKey(KeyScriptEntry key) { schedule.AddKey(std::move(key)); }
  void OnFrame(const Frame& frame) override;
  void OnScene(std::string_view name) override;
  void OnSceneFrame(uint32_t iteration) override;
  void OnStandardOutput(std::string_view text) override;
  bool WantsPixels() const override { return wantsPixels; }
  bool WantsColours() const override { return video != nullptr; }
  // For the frame log's picture hashes, for shots and for a clip.
  bool WantsImage(const Frame& frame) const override {
    return !endedAtUntil && (log != nullptr || clip != nullptr || schedule.AnyShotOf(frame.number, frame.timeNs));
  }
  // Around a fork of the process after which each process goes on as a run of its own (the
  // window's snapshots): false before it where an output cannot be forked (a video's encoder).
  bool BeforeFork();
  bool AfterFork(bool forked, std::string* error);
  // After the program ended: writes the end of the log and reports moments never reached.
  bool Finish(int exitCode, std::string* error);
  uint64_t Frames() const { return frames; }
  // A progress bar on stderr for a run of that length in virtual time.
  void ShowProgress(uint64_t lengthNs) { progress = ProgressBar(lengthNs); }
  // The mode's picture size that the most frames kept so far showed (0 x 0 before the first).
  PictureSize MostShownPictureSize() const;
  // A clip's pictures at this size (times its scale), from before Open; else the first frame's.
  // The size of a clip's pictures (0 x 0: the first frame's), asked for when the clip's first
  // frame comes, so that a run ahead that works it out can go on beside this one until then.
  // A headless run's outputs begin with the frame a shot at from would take (--at).
  void BeginOutputsAt(const When& from, const std::string& text) { schedule.BeginAt(from, text); }
  void SetClipPictureSize(std::function<PictureSize()> size) { clipPictureSize = std::move(size); }

 private:
  void Fail(const std::string& message);
  void CountPictureSize(const Frame& frame);
  void EndAtUntil(bool kept);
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
  std::unique_ptr<ClipWriter> clip;
  std::function<PictureSize()> clipPictureSize;
  struct SizeCount {
    PictureSize size;
    uint64_t frames = 0;
  };
  std::vector<SizeCount> pictureSizes;
  bool videoStarted = false;
  uint64_t videoStartNs = 0;  // the video's time 0: power-on, or the first frame kept from --from
  bool endedAtUntil = false;  // the frames after it are not the run's
  ConsoleState untilConsole;
  std::vector<Shot> takenShots;
  ProgressBar progress{0};
  bool wantsPixels = false;
  bool pendingCarriageReturn = false;
  uint64_t frames = 0;
  std::string failure;
};
