// A virtual X display for window tests, and a way to close a window the way a window
// manager does when its close button is pressed.
#pragma once

#include <string>

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ready() const { return ready; }
  const std::string& Name() const { return name; }  // ":93"

 private:
  std::string name;
  int pid = -1;
  bool ready = false;
};

// Waits up to timeoutMs for a top-level window whose title starts with prefix; 0 if none.
unsigned long WaitForWindow(const std::string& display, const std::string& prefix, int timeoutMs);
// Sends WM_DELETE_WINDOW to the window, as a window manager's close button does.
bool RequestClose(const std::string& display, unsigned long window);
