#include "host/window/inspector_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kGap = 8;  // between the show's window and the inspector's

// Where a window of that size goes beside the show's: to its right, else to its left, else,
// where the two fit on the show's display side by side, to the right of the show moved to make
// room; else at the display's right edge (over the show, but all of it on the display).
SDL_Point BesideShow(SDL_Window* show, int width, int height) {
  SDL_Rect usable{};
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(show), &usable) != 0) {
    return {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED};
  }
  SDL_GetWindowPosition(show, &x, &y);
  SDL_GetWindowSize(show, &w, &h);
  SDL_GetWindowBordersSize(show, &top, &left, &bottom, &right);  // stays 0 where none is known
  SDL_Point at{x + w + right + kGap + left, std::clamp(y, usable.y, std::max(usable.y, usable.y + usable.h - height))};
  if (at.x + width <= usable.x + usable.w) return at;
  at.x = x - left - kGap - right - width;
  if (at.x >= usable.x) return at;
  const int pair = left + w + right + kGap + left + width;
  if (pair > usable.w) {
    at.x = std::max(usable.x, usable.x + usable.w - width);
    return at;
  }
  const int showX = usable.x + (usable.w - pair) / 2 + left;
  SDL_SetWindowPosition(show, showX, y);
  at.x = showX + w + right + kGap + left;
  return at;
}

}  // namespace

bool InspectorWindow::Open(SDL_Window* show) {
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
  const SDL_Point at = BesideShow(show, layout.width, layout.height);
  window = SDL_CreateWindow("unchained inspector", at.x, at.y, layout.width, layout.height, SDL_WINDOW_ALLOW_HIGHDPI);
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
