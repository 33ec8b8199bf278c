// A scene's own small program run on a fresh machine under the headless host, with a key
// script and a chosen start of the random sequence, as the scene run tests do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/headless_host.h"
#include "host/key_script.h"
#include "platform/machine.h"
#include "shell/random.h"
#include "video/video_modes.h"

// Host options holding the script's keys; none for an empty script.
inline HostOptions KeyScriptOptions(const std::string& script) {
  HostOptions options;
  if (script.empty()) return options;
  std::string error;
  const auto keys = ParseKeyScript(script, &error);
  EXPECT_TRUE(keys.has_value()) << error;
  if (keys) options.keys = *keys;
  return options;
}

// Runs program from the random seed; it must end with exit code 0 and the host finish cleanly.
inline void RunUnderHost(HeadlessHost& host, void (*program)(), uint32_t seed) {
  MachineConfig config;
  config.host = &host;
  VideoStartup();
  RandomSeed = seed;
  const int exitCode = RunProgram(config, program);
  std::string error;
  EXPECT_TRUE(host.Finish(exitCode, &error)) << error;
  EXPECT_EQ(exitCode, 0);
}
