// The window and the video encoder live in modules of their own, loaded when first used,
// so that a headless run or --version does not pay for binding SDL2's and FFmpeg's
// libraries at start-up.
#pragma once

#include <string>

// The named entry point of module fileName (found next to the program, as in the build tree,
// else in the installed module folder relative to it), or nullptr with error set.
void* HostModuleEntry(const char* fileName, const char* entry, std::string* error);
