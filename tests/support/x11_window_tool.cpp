// Finds and closes windows on an X display, for the window tests; a process of its own so
// that the tests never use Xlib next to SDL's.
//   x11_window_tool DISPLAY wait TITLE-PREFIX TIMEOUT-MS [NOT-PREFIX]
//                                                          prints the id of a window whose title
//                                                          starts with the one prefix and not
//                                                          with the other
//   x11_window_tool DISPLAY close ID                       sends WM_DELETE_WINDOW, as a
//                                                          window manager's close button does
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

// Windows come and go while the tree is walked (SDL replaces its first window while it sets
// up): a request about a window that is gone is an error to ignore, not a reason to exit.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool Matches(std::string_view title, std::string_view prefix, std::string_view excluded) {
  return title.starts_with(prefix) && (excluded.empty() || !title.starts_with(excluded));
}

Window FindWindow(Display* x, Window parent, std::string_view prefix, std::string_view excluded) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    if (XFetchName(x, children[i], &title) && title != nullptr) {
      if (Matches(title, prefix, excluded)) found = children[i];
      XFree(title);
    }
    if (found == 0) found = FindWindow(x, children[i], prefix, excluded);
  }
  if (children != nullptr) XFree(children);
  return found;
}

int Wait(Display* x, std::string_view prefix, int timeoutMs, std::string_view excluded) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    const Window window = FindWindow(x, DefaultRootWindow(x), prefix, excluded);
    if (window != 0) {
      std::printf("%lu\n", window);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 1;
}

int Close(Display* x, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XFlush(x);
  return sent ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: x11_window_tool DISPLAY wait PREFIX TIMEOUT-MS [NOT-PREFIX] | close ID\n");
    return 2;
  }
  Display* x = XOpenDisplay(argv[1]);
  if (x == nullptr) return 1;
  XSetErrorHandler(IgnoreError);
  const std::string command = argv[2];
  int result = 2;
  if (command == "wait" && (argc == 5 || argc == 6)) result = Wait(x, argv[3], std::atoi(argv[4]), argc == 6 ? argv[5] : "");
  if (command == "close") result = Close(x, std::strtoul(argv[3], nullptr, 10));
  XCloseDisplay(x);
  return result;
}
