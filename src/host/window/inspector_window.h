// The inspector's own window beside the show's (Tab opens and closes it). A few times a second
// it asks the machine's thread for a snapshot of the frame just finished and shows its view,
// so that it costs the player little; it draws the view again at once whenever the mouse
// changes what it shows: the DAC entry under the pointer, with its components, and a click on
// the memory view for the planes side by side (or interleaved).
#pragma once

#include <SDL.h>

#include <cstdint>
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
  // Whether it is time for a new snapshot (nowMs: a steady clock).
  bool WantsSnapshot(uint64_t nowMs) const { return window != nullptr && nowMs >= lastSnapshotMs + kSnapshotIntervalMs; }
  // A frame's state, shown at once.
  void Take(InspectorSnapshot snapshot, uint64_t nowMs);
  // Whether the event was the inspector window's, and so taken here.
  bool HandleEvent(const SDL_Event& e);

 private:
  void Show();

  static constexpr uint64_t kSnapshotIntervalMs = 300;

  SDL_Window* window = nullptr;
  uint64_t lastSnapshotMs = 0;
  InspectorViewOptions options;
  std::optional<InspectorSnapshot> latest;
  RgbPicture shown;                 // the view on screen
  SDL_Surface* shownOn = nullptr;   // the window surface it was drawn on (null: none)
};
