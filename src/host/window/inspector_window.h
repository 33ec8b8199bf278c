// The inspector's own window beside the show's (Tab opens and closes it). It shows the view of
// each snapshot the machine sends it (see inspector_feed.h), its title the frame's number, and
// draws it again at once
// whenever the mouse changes what it shows: the DAC entry under the pointer, with its
// components, and a click on the memory view for the planes side by side (or interleaved).
#pragma once

#include <SDL.h>

#include <optional>

#include "host/common/inspector_snapshot.h"
#include "host/common/inspector_view.h"

class InspectorWindow {
 public:
  InspectorWindow() = default;
  ~InspectorWindow();
  InspectorWindow(const InspectorWindow&) = delete;
  InspectorWindow& operator=(const InspectorWindow&) = delete;

  bool IsOpen() const { return open; }
  // Opens it beside the show's window the first time, where it was after (false if SDL
  // cannot), or closes it. Closed, the window is only hidden: SDL may be sending it a wake-up
  // from another thread, which a window gone would make an X error.
  bool Open(SDL_Window* show);
  void Close();
  // A frame's state, shown at once.
  void Take(InspectorSnapshot snapshot);
  // Whether the event was the inspector window's, and so taken here.
  bool HandleEvent(const SDL_Event& e);

 private:
  void Show();

  SDL_Window* window = nullptr;
  bool open = false;
  InspectorViewOptions options;
  std::optional<InspectorSnapshot> latest;
  RgbPicture shown;                 // the view on screen
  SDL_Surface* shownOn = nullptr;   // the window surface it was drawn on (null: none)
};
