// Page keys as a PC keyboard sends them: KeyboardEvent.code names to scan code set 1.
#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard_controller.h"

std::optional<ScanCode> PcScanCodeOfKeyCode(std::string_view code);
