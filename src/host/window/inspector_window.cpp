#include "host/window/inspector_window.h"

bool InspectorWindow::Open() {
  if (window != nullptr) return true;
  const InspectorLayout layout = InspectorLayoutFor(options);
  window = SDL_CreateWindow("unchained inspector", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, layout.width,
                            layout.height, SDL_WINDOW_ALLOW_HIGHDPI);
  if (window != nullptr) Show();
  return window != nullptr;
}

void InspectorWindow::Close() {
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
}

void InspectorWindow::Take(InspectorSnapshot snapshot) {
  latest = std::move(snapshot);
  Show();
}

bool InspectorWindow::HandleEvent(const SDL_Event& e) {
  if (window == nullptr) return false;
  const Uint32 id = SDL_GetWindowID(window);
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == id) {
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) Close();
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show();
    return true;
  }
  const InspectorLayout layout = InspectorLayoutFor(options);
  if (e.type == SDL_MOUSEMOTION && e.motion.windowID == id) {
    const std::optional<unsigned> entry = InspectorDacEntryAt(layout, e.motion.x, e.motion.y);
    const int hovered = entry ? static_cast<int>(*entry) : -1;
    if (hovered != options.hoveredDacEntry) {
      options.hoveredDacEntry = hovered;
      Show();
    }
    return true;
  }
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.windowID == id) {
    const bool onMemory = e.button.x >= layout.memoryX && e.button.x < layout.memoryX + layout.memoryWidth &&
                          e.button.y >= layout.memoryY && e.button.y < layout.memoryY + InspectorLayout::kMemoryRows;
    if (onMemory) {
      options.planesSideBySide = !options.planesSideBySide;
      Show();
    }
    return true;
  }
  return false;
}

void InspectorWindow::Show() {
  if (window == nullptr || !latest) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  const RgbPicture view = InspectorView(*latest, options);
  if (surface->w < view.width || surface->h < view.height) return;
  if (SDL_ConvertPixels(view.width, view.height, SDL_PIXELFORMAT_RGB888, view.pixels.data(), view.width * 4,
                        surface->format->format, surface->pixels, surface->pitch) == 0) {
    SDL_UpdateWindowSurface(window);
  }
}
