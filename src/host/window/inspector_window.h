// The inspector's own window beside the show's (Tab opens and closes it). The machine's thread
// hands it a snapshot of each frame; the main thread draws the view of the latest one again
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
  ~InspectorWindow() { Close(); }
  InspectorWindow(const InspectorWindow&) = delete;
  InspectorWindow& operator=(const InspectorWindow&) = delete;

  bool IsOpen() const { return window != nullptr; }
  // Opens it (false if SDL cannot), or closes it.
  bool Open();
  void Close();
  // The newest frame's state, shown at once.
  void Take(InspectorSnapshot snapshot);
  // Whether the event was the inspector window's, and so taken here.
  bool HandleEvent(const SDL_Event& e);

 private:
  void Show();

  SDL_Window* window = nullptr;
  InspectorViewOptions options;
  std::optional<InspectorSnapshot> latest;
};
