#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "shell/show.h"

namespace {
class SummaryHost : public MachineHost {
 public:
  void OnFrame(const Frame& frame) override { frames = frame.number + 1; }
  void OnStandardOutput(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
  bool WantsPixels() const override { return false; }
  uint64_t frames = 0;
};
}  // namespace

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(" ") + argv[i];
  SummaryHost host;
  MachineConfig config;
  config.commandTail = tail;
  config.host = &host;
  const int code = RunProgram(config, ShowMain);
  std::fprintf(stderr, "unchained: %llu frames, %.3f s virtual\n", static_cast<unsigned long long>(host.frames), MachineNowNs() / 1e9);
  return code;
}
