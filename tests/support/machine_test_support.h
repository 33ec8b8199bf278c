// Runs a small program of a test's own on a freshly powered-on machine and records what
// the host would see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"

struct RecordedFrame {
  uint64_t number = 0;
  uint64_t timeNs = 0;
  std::string mode;
  uint16_t startAddress = 0;
  uint16_t lineCompare = 0;
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<uint8_t> image;
  std::vector<uint8_t> dac;
  int rasterWidth = 0;
  int rasterHeight = 0;
  std::string scene;
};

class RecordingHost : public MachineHost {
 public:
  void OnFrame(const Frame& frame) override;
  void OnStandardOutput(std::string_view text) override { output.append(text); }
  bool WantsPixels() const override { return pixels; }

  bool pixels = true;
  std::vector<RecordedFrame> frames;
  std::string output;
};

// Runs program with the host; returns the exit code.
int RunOnMachine(RecordingHost& host, void (*program)(), const std::string& tail = "");
// Runs program and returns what a host saw of it, frames without their pixels unless asked.
RecordingHost RunRecorded(void (*program)(), bool pixels = false);
// Headless host options that type the key script (none when empty); a bad script fails the test.
HostOptions OptionsWithKeys(const std::string& script);
// Runs program under the host from the random seed; it must end with exit code 0 and the
// host finish cleanly.
void RunUnderHost(HeadlessHost& host, void (*program)(), uint32_t seed);
