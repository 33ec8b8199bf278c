// Built without a window backend: only the headless host exists.
#include "host/window/window.h"

bool WindowAvailable() { return false; }

int RunWindowed(const HostOptions&, void (*)(), std::string* error) {
  *error = "this build has no window; run with --headless";
  return 2;
}
