// The machine's side of the window's inspector: while it is open, the machine records what the
// program does to the VGA, and a frame's state goes to it a few times a second, or at once for
// a frame held (paused, stepped to, landed on). Only a frame whose activity was recorded from
// its start goes, so that its written bytes and beam strip are whole.
#pragma once

#include <cstdint>

class InspectorFeed {
 public:
  // recordsAlways: the machine records from power-on all the same (for --inspect-shot).
  explicit InspectorFeed(bool alwaysRecorded) : recordsAlways(alwaysRecorded) {}

  // Whether the inspector is open, at power-on or a frame's retrace start; nextFrame is the
  // frame whose period begins there. Recording starts or stops with it.
  void Follow(bool open, uint64_t nextFrame);
  // Whether the frame on screen now goes to the inspector (wallNs: a steady clock).
  bool Due(uint64_t frame, bool held, uint64_t wallNs);

 private:
  // So that the inspector costs the machine little while it plays.
  static constexpr uint64_t kIntervalNs = 300'000'000;

  bool recordsAlways;
  bool open = false;
  uint64_t wholeFrom = 0;  // the first frame recorded from its start
  bool sentAny = false;
  uint64_t lastSentNs = 0;
};
