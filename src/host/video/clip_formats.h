// The clip formats, by the file name's extension, with the ticks of their frame delays.
#pragma once

#include <cstdint>
#include <string_view>

struct ClipFormat {
  std::string_view extension;
  uint32_t ticksPerSecond;
  uint32_t shortestTicks;  // players show briefer frames for a tenth of a second
  uint32_t longestTicks;   // what a frame's delay field holds
};

inline constexpr ClipFormat kClipFormats[] = {
    {".gif", 100, 2, 0xFFFF},
    {".webp", 1000, 11, 0xFFFFFF},
    {".apng", 1000, 11, 0xFFFF},
};

// The format a file of that name is written in, or nullptr where it names no clip.
inline const ClipFormat* FindClipFormat(std::string_view path) {
  for (const ClipFormat& format : kClipFormats) {
    if (path.ends_with(format.extension)) return &format;
  }
  return nullptr;
}
