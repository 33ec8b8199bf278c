#include "xvfb_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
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
      if (std::string_view(title).starts_with(prefix)) found = children[i];
      XFree(title);
    }
    if (found == 0) found = FindWindow(x, children[i], prefix);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks a free display itself and writes its number to the pipe: no two tests share one.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string number;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  if (number.empty()) return;
  name = ':' + number;
  Display* x = XOpenDisplay(name.c_str());
  if (x == nullptr) return;
  XCloseDisplay(x);
  ready = true;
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
