#include "host/window/inspector_window.h"

#include <algorithm>
#include <string>
#include <vector>

bool InspectorWindow::Open() {
  if (open) return true;
  latest.reset();  // until a snapshot of the frame on screen now comes
  shownOn = nullptr;
  if (window != nullptr) {
    SDL_SetWindowTitle(window, "unchained inspector");
    SDL_ShowWindow(window);
    open = true;
    return true;
  }
  const InspectorLayout layout = InspectorLayoutFor(options);
  // Its surface in the display's shared memory: SDL would otherwise draw it through OpenGL,
  // which without a graphics card is the processor's work many times over.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window = SDL_CreateWindow("unchained inspector", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, layout.width,
                            layout.height, SDL_WINDOW_ALLOW_HIGHDPI);
  open = window != nullptr;
  return open;
}

void InspectorWindow::Close() {
  if (open) SDL_HideWindow(window);
  open = false;
}

InspectorWindow::~InspectorWindow() {
  if (window != nullptr) SDL_DestroyWindow(window);
}

void InspectorWindow::Take(InspectorSnapshot snapshot) {
  latest = std::move(snapshot);
  if (open) SDL_SetWindowTitle(window, ("unchained inspector - f" + std::to_string(latest->frame)).c_str());
  Show();
}

bool InspectorWindow::HandleEvent(const SDL_Event& e) {
  if (window == nullptr) return false;
  const Uint32 id = SDL_GetWindowID(window);
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == id) {
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) Close();
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      shownOn = nullptr;  // what was on screen is gone
      Show();
    }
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

// Only the rows that differ from the view on screen go to the display.
void InspectorWindow::Show() {
  if (!open || !latest) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  RgbPicture view = InspectorView(*latest, options);
  if (surface->w < view.width || surface->h < view.height) return;
  const bool everything = surface != shownOn || shown.pixels.size() != view.pixels.size();
  const size_t width = static_cast<size_t>(view.width);
  std::vector<SDL_Rect> changed;
  for (int y = 0; y < view.height;) {
    const auto rowDiffers = [&](int row) {
      return everything || !std::equal(&view.pixels[row * width], &view.pixels[row * width] + width, &shown.pixels[row * width]);
    };
    if (!rowDiffers(y)) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < view.height && rowDiffers(end)) ++end;
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    if (SDL_ConvertPixels(view.width, end - y, SDL_PIXELFORMAT_RGB888, &view.pixels[y * width], view.width * 4,
                          surface->format->format, to, surface->pitch) != 0) {
      return;
    }
    changed.push_back({0, y, view.width, end - y});
    y = end;
  }
  if (!changed.empty()) SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
  shown = std::move(view);
  shownOn = surface;
}
