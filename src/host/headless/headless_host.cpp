#include "host/headless/headless_host.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/headless/png_writer.h"

HeadlessHost::HeadlessHost(const HostOptions& hostOptions)
    : options(hostOptions), schedule(hostOptions.keys, hostOptions.shots), inspectorShots(hostOptions.inspectShots) {
  wantsPixels = !options.tracePath.empty() || !options.shots.empty() || !options.videoPath.empty();
}

namespace {

// The video's picture: the 4:3 area of a 3x window.
constexpr int kVideoWidth = 960;
constexpr int kVideoHeight = 720;

}  // namespace

bool HeadlessHost::Open(std::string* error) {
  if (!options.videoPath.empty()) {
    video = std::make_unique<VideoWriter>();
    if (!video->Open(options.videoPath, kVideoWidth, kVideoHeight, error)) return false;
  }
  if (options.tracePath.empty()) return true;
  log = std::make_unique<FrameLog>();
  return log->Open(options.tracePath, error);
}

void HeadlessHost::AddVideoFrame(const Frame& frame) {
  const PictureRect place = FitPicture(frame.rasterWidth, frame.rasterHeight, frame.activeWidth, frame.activeHeight,
                                       kVideoWidth, kVideoHeight);
  const bool moved = place.x != videoPlace.x || place.y != videoPlace.y || place.width != videoPlace.width ||
                     place.height != videoPlace.height || !videoStarted;
  videoPlace = place;
  videoStarted = true;
  std::string error;
  const bool added = frame.unchanged && !moved  // the same picture again: nothing to scale
                         ? video->Repeat(frame.timeNs, &error)
                         : video->Add(frame, place, &error);
  if (!added) Fail(error);
}

void HeadlessHost::OnPowerOn() {
  schedule.PowerOn();
  inspectorShots.PowerOn();
}

void HeadlessHost::Fail(const std::string& message) {
  if (failure.empty()) failure = message;
  MachineRequestStop(2);
}

void HeadlessHost::OnFrame(const Frame& frame) {
  frames = frame.number + 1;
  const std::span<const uint8_t> image(frame.image, frame.image == nullptr ? 0 : static_cast<size_t>(frame.imageWidth) * frame.imageHeight);
  if (log != nullptr) {
    const FrameLogLine line = FrameLogLineOf(frame, MachineScene(), MachineSceneFrame());
    if (!log->Add(line, frame.imageUnchanged)) Fail(log->Error());
  }
  for (const ShotRequest* request : schedule.ShotsOf(frame.number, frame.timeNs)) {
    Shot& shot = takenShots.emplace_back();
    shot.path = request->path;
    shot.width = frame.imageWidth;
    shot.height = frame.imageHeight;
    shot.pixels.assign(image.begin(), image.end());
    std::memcpy(shot.dac, frame.dac, sizeof shot.dac);
  }
  if (video != nullptr) AddVideoFrame(frame);
  progress.Update(frame.timeNs, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                          std::chrono::steady_clock::now().time_since_epoch())
                                                          .count()));
  inspectorShots.FrameShown(frame, MachineNowNs());
  schedule.FrameShown(frame.number, MachineNowNs());
}

void HeadlessHost::OnScene(std::string_view name) {
  schedule.SceneStarted(name, MachineNowNs());
  inspectorShots.SceneStarted(name, MachineNowNs());
}

void HeadlessHost::OnSceneFrame(uint32_t iteration) {
  schedule.SceneIteration(MachineScene(), iteration, MachineNowNs());
  inspectorShots.SceneIteration(MachineScene(), iteration, MachineNowNs());
}

void HeadlessHost::OnStandardOutput(std::string_view text) {
  // DOS ends lines with CR LF; the host's terminal wants LF alone.
  for (const char c : text) {
    if (pendingCarriageReturn && c != '\n') std::fputc('\r', stdout);
    pendingCarriageReturn = c == '\r';
    if (!pendingCarriageReturn) std::fputc(c, stdout);
  }
  std::fflush(stdout);
}

bool HeadlessHost::Finish(int exitCode, std::string* error) {
  progress.Done();
  if (pendingCarriageReturn) std::fputc('\r', stdout);
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  std::vector<std::string> missed = schedule.Unreached();
  for (const std::string& shot : inspectorShots.Unreached()) missed.push_back("inspector " + shot);
  if (!missed.empty()) {
    *error = missed.front() + ": the show never reached that moment";
    return false;
  }
  if (!WriteShots(error) || !inspectorShots.Write(error)) return false;
  if (video != nullptr && !video->Finish(error)) return false;
  if (log == nullptr) return true;
  return log->Finish(FrameLogEndOf(exitCode, MachineConsoleState()), error);
}

bool HeadlessHost::WriteShots(std::string* error) const {
  for (const Shot& shot : takenShots) {
    if (!WritePalettePng(shot.path, shot.width, shot.height, shot.pixels.data(), shot.dac, error)) return false;
  }
  return true;
}
