/*
 * Takes the machine's callbacks during a run and turns them into files: a frame log, PNG shots and
 * a video or clip. Open creates the writers, OnFrame feeds each displayed frame to those the
 * schedule selects, and the scene callbacks keep the schedule and the inspector shots up to date.
 * A failure in a callback is stored and stops the machine; Finish then reports it. Otherwise
 * Finish checks that all requested moments came and completes the outputs, the log last.
 */
#include "host/headless/headless_host.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <cstdio>
#include <cstring>

#include "host/headless/png_writer.h"
#include "host/video/clip_formats.h"

HeadlessHost::HeadlessHost(const HostOptions& hostOptions)
    : options(hostOptions), schedule(hostOptions.keys, hostOptions.shots), inspectorShots(hostOptions.inspectShots) {
  wantsPixels = !options.tracePath.empty() || !options.shots.empty() || !options.videoPath.empty();
  if (!options.fromScene.empty()) schedule.BeginAt(options.fromScene);
  if (options.until) schedule.EndAt(*options.until, options.untilText);
}

bool HeadlessHost::Open(std::string* error) {
  // The path decides the writer: a known clip format goes to ClipWriter, any other non-empty path
  // to VideoWriter, so at most one of the two exists.
  if (FindClipFormat(options.videoPath) != nullptr) {
    clip = std::make_unique<ClipWriter>();
    if (!clip->Open(options.videoPath, {}, options.clipScale == 0 ? 1 : options.clipScale, error)) return false;
  } else if (!options.videoPath.empty()) {
    video = std::make_unique<VideoWriter>();
    if (!video->Open(VideoSettings{options.videoPath, options.lossless, options.videoFps, options.aspect, options.videoLook}, error)) return false;
  }
  if (options.tracePath.empty()) return true;
  log = std::make_unique<FrameLog>();
  return log->Open(options.tracePath, error);
}

bool HeadlessHost::BeforeFork() {
  if (video != nullptr || clip != nullptr) return false;
  return log == nullptr || log->BeforeFork();
}

bool HeadlessHost::AfterFork(bool forked, std::string* error) { return log == nullptr || log->AfterFork(forked, error); }

void HeadlessHost::AddVideoFrame(const Frame& shown) {
  // With a chosen beginning, the first frame kept becomes time 0: if it came at 5000000 ns, one at
  // 19000000 ns is stored at 14000000. Without one, videoStartNs stays 0 and times count from
  // power-on.
  if (!videoStarted && !schedule.BeginText().empty()) videoStartNs = shown.timeNs;
  videoStarted = true;
  Frame frame = shown;
  frame.timeNs -= videoStartNs;
  std::string error;
  if (!video->Add(frame, &error)) Fail(error);
}

void HeadlessHost::OnPowerOn() {
  schedule.PowerOn();
  inspectorShots.PowerOn();
}

void HeadlessHost::Fail(const std::string& message) {
  // The first message is the one Finish reports; later ones are often its consequences.
  if (failure.empty()) failure = message;
  MachineRequestStop(2);
}

void HeadlessHost::CountPictureSize(const Frame& frame) {
  const PictureSize size{frame.imageWidth, frame.imageHeight};
  const auto counted = std::find_if(pictureSizes.begin(), pictureSizes.end(), [&](const SizeCount& c) { return c.size == size; });
  if (counted == pictureSizes.end()) {
    pictureSizes.push_back({size, 1});
  } else {
    ++counted->frames;
  }
}

PictureSize HeadlessHost::MostShownPictureSize() const {
  const SizeCount* most = nullptr;
  for (const SizeCount& count : pictureSizes) {
    // The strict comparison lets the size seen first win a tie.
    if (most == nullptr || count.frames > most->frames) most = &count;
  }
  return most == nullptr ? PictureSize{} : most->size;
}

void HeadlessHost::EndAtUntil(bool kept) {
  // The end moment came on a frame that was not kept, so the outputs would have no beginning.
  if (!kept) {
    Fail("--until " + options.untilText + " comes before " + schedule.BeginOption());
    return;
  }
  endedAtUntil = true;
  // Copied at once, because the stop is only a request and the console could change before the
  // program ends.
  untilConsole = MachineConsoleState();
  MachineRequestStop(0);
}

void HeadlessHost::OnFrame(const Frame& frame) {
  if (endedAtUntil) return;
  frames = frame.number + 1;
  const std::span<const uint8_t> image(frame.image, frame.image == nullptr ? 0 : static_cast<size_t>(frame.imageWidth) * frame.imageHeight);
  const bool kept = schedule.Keeps(frame.number, frame.timeNs);
  if (kept) CountPictureSize(frame);
  if (kept && log != nullptr) {
    const FrameLogLine line = FrameLogLineOf(frame, MachineScene(), MachineSceneFrame());
    if (!log->Add(line, frame.imageUnchanged)) Fail(log->Error());
  }
  // Shots don't depend on kept. Pixels and palette are copied, as the file is written only in
  // Finish.
  for (const ShotRequest* request : schedule.ShotsOf(frame.number, frame.timeNs)) {
    Shot& shot = takenShots.emplace_back();
    shot.path = request->path;
    shot.width = frame.imageWidth;
    shot.height = frame.imageHeight;
    shot.pixels.assign(image.begin(), image.end());
    std::memcpy(shot.dac, frame.dac, sizeof shot.dac);
  }
  if (kept && video != nullptr) AddVideoFrame(frame);
  if (kept && clip != nullptr) {
    // exchange empties the function as it is called, so the size is asked for once, just before
    // the clip's first frame.
    if (clipPictureSize) clip->SizeTo(std::exchange(clipPictureSize, nullptr)());
    std::string error;
    if (!clip->Add(frame, &error)) Fail(error);
  }
  progress.Update(frame.timeNs, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                          std::chrono::steady_clock::now().time_since_epoch())
                                                          .count()));
  // Asked before the schedule hears that this frame was shown, but acted on last, so the closing
  // frame still reaches the log, the shots and the video.
  const bool ends = schedule.Ends(frame.number, frame.timeNs);
  inspectorShots.FrameShown(frame, MachineNowNs());
  schedule.FrameShown(frame.number, MachineNowNs());
  if (ends) EndAtUntil(kept);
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
    // A CR is held back until the next character, even across calls. "a\r\n" comes out as "a\n",
    // while "1%\r2%" keeps its CR, so text that redraws a line still works.
    if (pendingCarriageReturn && c != '\n') std::fputc('\r', stdout);
    pendingCarriageReturn = c == '\r';
    if (!pendingCarriageReturn) std::fputc(c, stdout);
  }
  std::fflush(stdout);
}

bool HeadlessHost::Finish(int exitCode, std::string* error) {
  progress.Done();
  // A CR that ended the output has no next character to release it.
  if (pendingCarriageReturn) std::fputc('\r', stdout);
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  // Checked before any shot is written, so a run that missed a moment writes none. Only the first
  // missed moment is named.
  std::vector<std::string> missed = schedule.Unreached();
  for (const std::string& shot : inspectorShots.Unreached()) missed.push_back("inspector " + shot);
  if (!missed.empty()) {
    *error = missed.front() + (endedAtUntil ? ": comes after --until " + options.untilText
                                            : ": the show never reached that moment");
    return false;
  }
  if (!WriteShots(error) || !inspectorShots.Write(error)) return false;
  if (video != nullptr && !video->Finish(error)) return false;
  // Cut short at --until, the last frame is shown as long as a frame is; else to the end.
  if (clip != nullptr && !clip->Finish(endedAtUntil ? clip->NextFrameNs() : MachineNowNs(), error)) return false;
  if (log == nullptr) return true;
  // After an early end the log records the console as it stood at that moment, not as the program
  // left it.
  FrameLogEnd end = FrameLogEndOf(exitCode, endedAtUntil ? untilConsole : MachineConsoleState());
  end.from = schedule.BeginText();
  if (endedAtUntil) end.until = options.untilText;
  // The log is completed last, so its file appears only when the outputs before it succeeded.
  return log->Finish(end, error);
}

bool HeadlessHost::WriteShots(std::string* error) const {
  for (const Shot& shot : takenShots) {
    // Each shot brings the palette of its own frame, so later palette changes don't affect its
    // colours.
    if (!WritePalettePng(shot.path, shot.width, shot.height, shot.pixels.data(), shot.dac, error, options.shotScale)) {
      return false;
    }
  }
  return true;
}
