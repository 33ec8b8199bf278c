// The video export's progress on a terminal: a bar, the percent done and the time left.
#pragma once

#include <cstdint>
#include <string>

// One line to redraw in place (starts with a carriage return): fraction done in [0, 1],
// seconds left estimated from the wall time so far, or negative while unknown.
std::string ProgressLine(double fraction, double secondsLeft);

// Whole-show progress against a known length of virtual time.
class ProgressBar {
 public:
  // totalNs: the show's length in virtual time; 0 shows nothing.
  explicit ProgressBar(uint64_t totalNs) : total(totalNs) {}
  // At most a few times a second: the line for virtual time nowNs, at wall time wallNs.
  void Update(uint64_t nowNs, uint64_t wallNs);
  // Clears the line.
  void Done();

 private:
  uint64_t total;
  uint64_t startWallNs = 0;
  uint64_t shownWallNs = 0;
  bool shown = false;
};
