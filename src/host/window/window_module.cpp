// The window host's front: the SDL backend itself is loaded only when a window opens.
#include <cstdlib>

#include "host/common/host_module.h"
#include "host/window/window.h"

bool WindowAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

int RunWindowed(const HostOptions& options, void (*program)(), std::string* error) {
  using Entry = int (*)(const HostOptions&, void (*)(), std::string*);
  const auto run = reinterpret_cast<Entry>(HostModuleEntry("unchained_window.so", "UnchainedRunWindowed", error));
  if (run == nullptr) return 2;
  return run(options, program, error);
}
