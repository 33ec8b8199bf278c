// The web host: the show in a page. Frames go to the page's canvas, virtual time follows the
// page's clock, keys come from the page; the frame log is kept in memory for the page to offer.
// A run lands on its first frame to show (where watching starts, or the frame the page names)
// on virtual time alone, showing nothing before it, and holds there until the page says go;
// paused, it holds at each frame until the page resumes or steps it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/cli/schedule.h"
#include "host/common/inspector_snapshot.h"
#include "host/common/inspector_view.h"
#include "platform/keyboard_controller.h"
#include "platform/machine.h"

class WebHost : public MachineHost {
 public:
  // logFrames: how many of the show's frames go into the frame log (0: none), from the
  // --from scene on as in a headless run.
  WebHost(const HostOptions& options, uint64_t logFrames);

  void OnPowerOn() override;
  void OnFrame(const Frame& frame) override;
  void OnScene(std::string_view name) override;
  void OnSceneFrame(uint32_t iteration) override;
  bool WantsPixels() const override { return true; }
  bool WantsColours() const override { return true; }

  // A key by its script name, typed at the next frame as NAME@fN would; the page hears of it.
  void TypeKey(const std::string& name);
  // Keys of a script for frames still to come.
  void AddKeys(const std::vector<KeyScriptEntry>& keys);
  // The run lands on this frame instead (before the program starts, or while it holds).
  void LandAt(uint64_t frame);
  // Landed: the run goes on from its first frame, paused there or not.
  void Go(bool paused);
  void Pause();
  void Resume();
  // Paused: on to the next frame.
  void Step();
  bool Landed() const { return landed; }
  bool LandsWherePageSays() const { return landAt.has_value(); }
  // The frame log line of the frame the run holds at, or empty while it plays.
  const std::string& HeldFrameLine() const { return heldLine; }
  // After the program ended: the log gets its end line; later frames are the closing page.
  void ProgramEnded(int exitCode);
  const std::string& FrameLogText() const { return logText; }
  uint64_t Frames() const { return frames; }
  bool Ended() const { return programEnded; }
  // The pointer at (x, y) of the inspector's view, clicking or not: the DAC entry under it is
  // picked out, a click on the memory view shows the planes side by side or interleaved.
  void InspectorPointer(int x, int y, bool click);

 private:
  void StagePicture(const Frame& frame, double atMs);
  // When the frame at virtualNs goes on screen on the page's clock; the clock starts again
  // from now when the page fell too far behind.
  double MomentMs(uint64_t virtualNs);
  void StageInspector();
  void Pace(uint64_t virtualNs);
  void TypeKeys(uint64_t frame);
  bool LandsOn(const Frame& frame);
  // Landed: whether the run waits at its frame (for go, or while paused and not stepping).
  bool Holds() const { return !going || (paused && !stepping); }
  // Holds at the frame while the page wants it held; false if the page sent the run on to
  // another frame to land on.
  bool Hold(const Frame& frame);

  Schedule schedule;
  Schedule start;  // where watching starts: a shot there picks the frame to land on
  std::optional<uint64_t> landAt;  // the page's frame to land on instead
  bool landed = false;
  bool going = false;  // the page said go after the landing
  bool paused = false;
  bool stepping = false;
  std::string heldLine;
  uint64_t logFrames;
  uint64_t loggedFrames = 0;
  std::string logText;
  uint64_t frames = 0;
  bool programEnded = false;
  bool fast;  // virtual time only, as fast as the page allows
  bool based = false;
  double pageBaseMs = 0;
  uint64_t virtualBaseNs = 0;
  std::vector<uint32_t> rgba;  // the staged picture as the canvas takes it
  bool staged = false;
  int stagedWidth = 0;
  int stagedHeight = 0;
  std::array<int, 4> stagedActive{};  // the staged picture's active area: x, y, width, height
  std::vector<std::string> namedKeys;
  // ?inspect: the inspector's view beside the picture, of a frame a few times a second.
  bool inspecting;
  double inspectedMs = 0;
  std::optional<InspectorSnapshot> inspected;
  InspectorViewOptions inspectorOptions;
  std::vector<uint32_t> inspectorRgba;
};
