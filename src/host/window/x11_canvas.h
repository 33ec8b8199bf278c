// The window's picture on an X display as a shared-memory image of its own, on a display
// connection of its own: a flip sends the image's changed part and returns, without waiting
// for the server, and without waking the thread that reads the window's events. Before the
// image is drawn on again, the server's word that it has read it is waited for (it has
// nearly always come by then).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/common/picture_fit.h"
#include "host/window/window_painter.h"

class X11Canvas {
 public:
  // For window on a local X display with 32-bit 0x00RRGGBB pixels; null elsewhere.
  static std::unique_ptr<X11Canvas> Open(SDL_Window* window);
  // The same for a window by its X id, from any process of the display's machine.
  static std::unique_ptr<X11Canvas> OpenOn(const char* displayName, unsigned long window);
  // The display and window id of an SDL window on X11; false elsewhere.
  static bool WindowOf(SDL_Window* window, std::string* displayName, unsigned long* id);
  ~X11Canvas();
  X11Canvas(const X11Canvas&) = delete;
  X11Canvas& operator=(const X11Canvas&) = delete;

  // An image the window's size as it is now (kept if the size did not change); pixels null
  // where none could be made. Not while a flip may be pending.
  Canvas Fit();
  // Sends the area to the window.
  void Show(const PictureRect& area);
  // Before drawing on the image again: until the last flip was read, at most timeoutMs.
  void WaitShown(int timeoutMs);

  struct Connection;

 private:
  explicit X11Canvas(std::unique_ptr<Connection> c);
  void DropImage();

  std::unique_ptr<Connection> connection;
};
