// A virtual X display for window tests, and a way to close a window the way a window
// manager does when its close button is pressed.
#pragma once

#include <string>

class ChildProcess;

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

// Waits up to timeoutMs for a window whose title starts with prefix (and not with excluded,
// when given); 0 if none.
unsigned long WaitForWindow(const std::string& display, const std::string& prefix, int timeoutMs,
                            const std::string& excluded = "");
// Runs xdotool on the display, at most 60 s; its exit code. Its key presses go through the X
// server's test extension, as a keyboard's would.
int Xdotool(const std::string& display, const std::string& arguments);
// Writes what the window shows to a PNG at path, at most 60 s; whether it could.
bool CaptureWindow(const std::string& display, unsigned long window, const std::string& path);
// The colour of the window's pixel at (x, y), as "RRGGBB", from a capture of it at path;
// "no capture" if none was had.
std::string WindowPixel(const std::string& display, unsigned long window, const std::string& path, int x, int y);
// Sends WM_DELETE_WINDOW to the window, as a window manager's close button does.
bool RequestClose(const std::string& display, unsigned long window);
// Closes the window whose title starts with prefix, again and again (a close sent to a window
// that SDL then replaces is lost), until child ends; its exit code, or -1 (and the child
// killed) if it has not ended within timeoutMs.
int CloseUntilEnded(const std::string& display, const std::string& prefix, ChildProcess& child, int timeoutMs);
