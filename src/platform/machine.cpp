// Power-on, the event loop between platform calls, and the run of one program.
#include "platform/machine.h"

#include <cstring>

#include "platform/attribute_controller.h"
#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/display_timing.h"
#include "platform/dos_clock.h"
#include "platform/general_registers.h"
#include "platform/graphics_controller.h"
#include "platform/interrupt_controller.h"
#include "platform/interrupt_vectors.h"
#include "platform/keyboard_controller.h"
#include "platform/machine_internal.h"
#include "platform/renderer.h"
#include "platform/sequencer.h"
#include "platform/vga_activity.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"
#include "platform/virtual_time.h"

uint64_t VirtualNowNs = 0;
uint64_t NextEventNs = UINT64_MAX;
volatile std::sig_atomic_t StopRequested = 0;
const MachineProfile* Profile = &DefaultMachineProfile;
bool ShortcutsAllowed = true;
MachineHost* Host = nullptr;
std::string CommandTail;

namespace {

struct RunState {
  uint64_t nextRetraceNs = UINT64_MAX;
  uint64_t frameNumber = 0;
  std::string scene = "shell";
  uint32_t sceneFrame = 0;
  bool stoppable = false;  // a stop request ends the program only while it runs
};
RunState run;
volatile std::sig_atomic_t stopCode = 0;
// One frame is reused for every retrace, so a host that wants to keep its contents must copy them
// during OnFrame.
Frame frame;

void HandleRetrace() {
  const uint64_t at = run.nextRetraceNs;
  // Draws up to the retrace, not to the present time, which may already be past it.
  RendererRenderTo(at);
  frame.number = run.frameNumber++;
  frame.timeNs = at;
  std::memcpy(frame.dac, Dac.colours, sizeof frame.dac);
  // The number, time and DAC colours are filled in first because WantsImage is handed this frame.
  RendererFinishFrame(frame, Host != nullptr && Host->WantsImage(frame));
  // Counted from this retrace rather than from now, so a long call that passes several retraces
  // still yields a frame for each.
  run.nextRetraceNs = TimingNextRetraceNs(at);
  VgaActivityFrameEnd();
  if (Host != nullptr) Host->OnFrame(frame);
}

// Puts every unit back to its starting state before the BIOS sets mode 03h, as a process may run
// more than one program. StopRequested is left alone, so a stop asked for earlier still reaches
// the new program.
void PowerOn(const MachineConfig& config) {
  VirtualNowNs = 0;
  Profile = config.profile;
  ShortcutsAllowed = config.shortcuts;
  Host = config.host;
  CommandTail = config.commandTail;
  ExitProc = nullptr;
  run = RunState{};
  Sequencer = SequencerState{};
  Crtc = CrtcState{};
  GraphicsController = GraphicsControllerState{};
  VideoAccessChanged();
  AttributeController = AttributeControllerState{};
  Dac = DacState{};
  GeneralRegisters = GeneralRegistersState{};
  KeyboardReset();
  InterruptReset();
  InterruptVectorsReset();
  BiosKeyboardReset();
  ConsoleReset();
  DosClockReset(config.startTimeOfDayCs);
  TimingReset(0);
  RendererReset(false, false);
  VideoBiosSetMode(0x03);
  // The power-on mode set must not count, or MachineTextScreen would report that the program had
  // set a mode.
  VideoBios.modeSets = 0;
  // Starts the timing at 0 again, now with the registers of mode 03h in place.
  TimingReset(0);
  const bool pixels = Host != nullptr && Host->WantsPixels();
  RendererReset(pixels, pixels && Host->WantsColours());
  // Comes last because the retrace time depends on the timing set up above.
  ScheduleNextRetrace();
}

}  // namespace

void RecomputeNextEvent() {
  const uint64_t key = KeyboardNextByteNs();
  // The earlier of the next key byte and the next retrace; platform calls take their short way
  // only before it.
  NextEventNs = key < run.nextRetraceNs ? key : run.nextRetraceNs;
  VideoShortWayChanged();
}

void ScheduleNextRetrace() {
  run.nextRetraceNs = TimingNextRetraceNs(VirtualNowNs);
  RecomputeNextEvent();
}

void ProcessDueEvents() {
  if (StopRequested && run.stoppable) {
    // Cleared before the throw so that the exit procedures, which run with the request still set,
    // are not ended by it too.
    run.stoppable = false;
    throw ProgramEnd{stopCode};
  }
  while (run.nextRetraceNs <= VirtualNowNs) HandleRetrace();
  // All retraces up to now are handled first, then at most one key byte, whose handler runs at
  // once.
  if (KeyboardDeliverDue(VirtualNowNs)) InterruptDispatch();
  RecomputeNextEvent();
}

int RunProgram(const MachineConfig& config, void (*program)()) {
  PowerOn(config);
  if (Host != nullptr) Host->OnPowerOn();
  int exitCode = 0;
  run.stoppable = true;
  try {
    program();
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  run.stoppable = false;
  while (ExitProc != nullptr) {
    const ExitProcedure next = ExitProc;
    // Unhooked before the call, so a procedure that halts is not run again, while one that
    // installs another extends the chain. The last halt decides the code: a program ending with 2
    // and an exit procedure halting with 3 return 3.
    ExitProc = nullptr;
    try {
      next();
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
  }
  StopRequested = 0;  // a stop asked for before the program started is taken at its first call
  return exitCode;
}

void MachineIdleUntil(uint64_t ns) {
  // Time never moves back: a past ns only handles what is already due.
  if (ns > VirtualNowNs) VirtualNowNs = ns;
  ProcessDueEvents();
}

// Bypasses port 0x60 and its queue, so these bytes do not appear in KeyboardDeliveredState.
void TypeAheadScanCode(uint8_t code) { BiosKeyboardTakeScanCode(code); }

uint64_t MachineNowNs() { return VirtualNowNs; }

void MachineRequestStop(int exitCode) {
  // The code is stored before the flag, so whoever sees the flag finds the matching code.
  stopCode = exitCode;
  StopRequested = 1;
}

// The view points into the run's own string and does not outlast the next TraceScene or
// RunProgram.
std::string_view MachineScene() { return run.scene; }

uint32_t MachineSceneFrame() { return run.sceneFrame; }

ConsoleState MachineConsoleState() {
  ConsoleState state;
  state.cursorRow = VideoBios.cursorRow;
  state.cursorColumn = VideoBios.cursorColumn;
  state.textAttr = Console.textAttr;
  return state;
}

TextScreen MachineTextScreen() {
  TextScreen screen;
  screen.textMode = VideoBios.mode == 0x03 && !AttributeGraphics();
  screen.modeWasSet = VideoBios.modeSets > 0;
  for (unsigned cell = 0; cell < 25 * 80; ++cell) {
    // Character and attribute share an offset in planes 0 and 1: cell 81, row 1 column 1, is read
    // at offset 162 of both.
    screen.cells[2 * cell] = VideoPlaneByte(0, 2 * cell);
    screen.cells[2 * cell + 1] = VideoPlaneByte(1, 2 * cell);
  }
  for (unsigned colour = 0; colour < 16; ++colour) screen.colours[colour] = Dac.rgb[AttributeTextColourIndex(colour)];
  return screen;
}

void TraceScene(std::string_view name) {
  run.scene.assign(name);
  // Name and count are updated before the host is told, so MachineScene already gives the new
  // scene inside OnScene.
  run.sceneFrame = 0;
  if (Host != nullptr) Host->OnScene(name);
}

void TraceSceneFrame(uint32_t iteration) {
  run.sceneFrame = iteration;
  if (Host != nullptr) Host->OnSceneFrame(iteration);
}
