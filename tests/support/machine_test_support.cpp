/*
 * Runs programs on the emulated machine for tests. Each run resets the video state and the random
 * seed first, so an earlier run cannot affect its result.
 */
#include "machine_test_support.h"

#include <gtest/gtest.h>

#include "host/cli/key_script.h"
#include "maths/random.h"
#include "video/video_modes.h"

void RecordingHost::OnFrame(const Frame& frame) {
  RecordedFrame r;
  r.number = frame.number;
  r.timeNs = frame.timeNs;
  r.mode = frame.mode;
  r.startAddress = frame.startAddress;
  r.lineCompare = frame.lineCompare;
  r.imageWidth = frame.imageWidth;
  r.imageHeight = frame.imageHeight;
  r.rasterWidth = frame.rasterWidth;
  r.rasterHeight = frame.rasterHeight;
  // Without an image the recorded one stays empty, while the other fields are still filled.
  if (frame.image != nullptr) r.image.assign(frame.image, frame.image + frame.imageWidth * frame.imageHeight);
  // 768 bytes are 256 colours of three components.
  r.dac.assign(frame.dac, frame.dac + 768);
  r.scene = std::string(MachineScene());
  frames.push_back(std::move(r));
}

int RunOnMachine(RecordingHost& host, void (*program)(), const std::string& tail) {
  VideoStartup();
  RandomSeed = 0;
  MachineConfig config;
  config.host = &host;
  config.commandTail = tail;
  return RunProgram(config, program);
}

RecordingHost RunRecorded(void (*program)(), bool pixels) {
  RecordingHost host;
  host.pixels = pixels;
  RunOnMachine(host, program);
  return host;
}

HostOptions OptionsWithKeys(const std::string& script) {
  HostOptions options;
  if (script.empty()) return options;
  std::string error;
  const auto keys = ParseKeyScript(script, &error);
  // A script that does not parse fails the test but does not stop it; the options then keep their
  // default keys.
  EXPECT_TRUE(keys.has_value()) << error;
  if (keys) options.keys = *keys;
  return options;
}

void RunUnderHost(HeadlessHost& host, void (*program)(), uint32_t seed) {
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  RandomSeed = seed;
  const int exitCode = RunProgram(config, program);
  std::string error;
  // Finish is given the exit code before that code is checked, and neither expectation aborts, so
  // one run can report both failures.
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  EXPECT_EQ(exitCode, 0);
}
