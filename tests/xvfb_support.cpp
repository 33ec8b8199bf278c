#include "xvfb_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

unsigned long FindWindow(Display* x, Window parent, const std::string& prefix) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, parent, &root, &parentOut, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    if (XFetchName(x, children[i], &title) && title != nullptr) {
      if (std::string(title).rfind(prefix, 0) == 0) found = children[i];
      XFree(title);
    }
    if (found == 0) found = FindWindow(x, children[i], prefix);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  for (int number = 90 + getpid() % 50; number < 200 && !ready; ++number) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (std::filesystem::exists(socket)) continue;
    name = ":" + std::to_string(number);
    pid = fork();
    if (pid == 0) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !ready; ++i) {
      Pause(50);
      Display* x = XOpenDisplay(name.c_str());
      if (x != nullptr) {
        XCloseDisplay(x);
        ready = true;
      }
    }
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

unsigned long WaitForWindow(const std::string& display, const std::string& prefix, int timeoutMs) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return 0;
  unsigned long window = 0;
  for (int waited = 0; waited < timeoutMs && window == 0; waited += 50) {
    window = FindWindow(x, DefaultRootWindow(x), prefix);
    if (window == 0) Pause(50);
  }
  XCloseDisplay(x);
  return window;
}

bool RequestClose(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}
