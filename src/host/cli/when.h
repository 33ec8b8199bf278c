// A moment in the show, as key scripts and shots name it:
//   0          before the program starts
//   12.5s      virtual seconds since power-on
//   f1234      display frame number
//   cube+2.5s  seconds after that scene started
//   cube#10    just before that scene's frame-loop iteration 10 begins (from 1)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The scene markers the show reports, in the order it runs them.
inline constexpr std::array<std::string_view, 9> SceneNames = {
    "shell", "opening", "dots", "wobble", "cube", "balls", "credits", "water", "endscroll"};

struct When {
  enum class Kind { BeforeStart, Time, Frame, SceneTime, SceneIteration };
  Kind kind = Kind::BeforeStart;
  uint64_t ns = 0;         // Time: since power-on; SceneTime: since the scene started
  uint64_t frame = 0;      // Frame
  std::string scene;       // SceneTime, SceneIteration
  uint32_t iteration = 0;  // SceneIteration
};

bool IsSceneName(std::string_view name);
// The scene names in order, separator between each two.
std::string SceneNameList(std::string_view separator);

// Decimal seconds with up to 9 fractional digits ("2", "2.5", "0.000000001"), exactly,
// in nanoseconds. On failure error says what is wrong with text.
std::optional<uint64_t> ParseSecondsNs(std::string_view text, std::string* error);

// On failure error names the bad part of text and what was expected.
std::optional<When> ParseWhen(std::string_view text, std::string* error);
