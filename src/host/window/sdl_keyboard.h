// Host keys as a PC keyboard sends them: SDL scancodes to scan code set 1.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/keyboard_controller.h"

std::optional<ScanCode> PcScanCode(SDL_Scancode key);
