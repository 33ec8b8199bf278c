// The emulated PC as a host sees it: power it on with a program, receive its frames,
// type on its keyboard. The show never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/frame.h"
#include "platform/machine_profile.h"

// What the machine tells its host. Called on the program's own thread, from inside a
// platform call, so a host may sleep here to keep virtual time in step with the wall clock.
class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // After power-on, before the program starts: the moment to schedule keys.
  virtual void OnPowerOn() {}
  // Each start of vertical retrace, with the frame the VGA has just finished scanning.
  virtual void OnFrame(const Frame& frame) = 0;
  virtual void OnScene(std::string_view name) { (void)name; }
  virtual void OnSceneFrame(uint32_t iteration) { (void)iteration; }
  // Bytes the program wrote to standard output.
  virtual void OnStandardOutput(std::string_view text) { (void)text; }
  // Whether frames need their pixels (indices) and per-line colours; skipping saves time.
  virtual bool WantsPixels() const { return true; }
  virtual bool WantsColours() const { return false; }
  // Asked at each retrace, before OnFrame: whether this frame needs its image at the mode's
  // size (Frame::image, else null), besides its raster.
  virtual bool WantsImage(const Frame& frame) const {
    (void)frame;
    return true;
  }
};

struct MachineConfig {
  const MachineProfile* profile = &DefaultMachineProfile;
  uint32_t startTimeOfDayCs = 12 * 360000;  // time of day at power-on, hundredths since midnight
  std::string commandTail;                  // the words after the program name
  MachineHost* host = nullptr;
  // Off: every frame is scanned out in full and every status poll worked out afresh, to
  // show that the shortcuts taken otherwise change nothing a host or the program sees.
  bool shortcuts = true;
};

// Powers the machine on in text mode 03h, runs program to its end (returning or DosHalt)
// and returns its exit code. Keys typed with TypeAhead before this call are in the BIOS
// buffer when the program starts.
int RunProgram(const MachineConfig& config, void (*program)());

// A scan code byte taken by the BIOS keyboard handler before the program runs (keys typed
// ahead at the DOS prompt). Only from OnPowerOn.
void TypeAheadScanCode(uint8_t code);

// After RunProgram: lets virtual time run on to ns with nothing running, as the machine
// sits at the DOS prompt; frames keep coming (the cursor blinks).
void MachineIdleUntil(uint64_t ns);

// Virtual time since power-on.
uint64_t MachineNowNs();

// Asks the program to end at its next platform call: the exit chain runs and RunProgram
// returns exitCode. Safe to call from a host callback or a signal handler.
void MachineRequestStop(int exitCode);

// Current scene marker and its frame-loop iteration (see TraceScene in pc.h).
std::string_view MachineScene();
uint32_t MachineSceneFrame();

// The BIOS cursor and the console text colour, as the program left them.
struct ConsoleState {
  uint8_t cursorRow = 0;
  uint8_t cursorColumn = 0;
  uint8_t textAttr = 7;
};
ConsoleState MachineConsoleState();

// The 80x25 text screen as it stands.
struct TextScreen {
  bool textMode = false;     // the display is in text mode 03h
  bool modeWasSet = false;   // the program set a video mode since power-on
  uint8_t cells[25 * 80 * 2] = {};  // character and attribute per cell, row after row
  uint32_t colours[16] = {};        // 0x00RRGGBB that each text colour shows in now
};
TextScreen MachineTextScreen();
