// The start guard: the show runs only when started by its launcher, which passes the
// launch word as the first argument.
#pragma once

#include <string_view>

inline constexpr std::string_view LaunchWord = "PLAY";

// Ends the program with exit code 1 and the guard message unless the first word of the
// command tail is the launch word; then has every scene compute its tables.
void StartGuard();
