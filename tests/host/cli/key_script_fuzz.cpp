// Hostile key scripts: every script is taken whole or refused with a reason, and what is taken
// is each entry as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/cli/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto entries = ParseKeyScript(script, &error);
  if (!entries) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string joined;
  for (const KeyScriptEntry& entry : *entries) {
    if (entry.holdNs == 0 || entry.text.find(',') != std::string::npos) std::abort();
    joined += (joined.empty() ? "" : ",") + entry.text;
  }
  if (joined != script) std::abort();
  return 0;
}
