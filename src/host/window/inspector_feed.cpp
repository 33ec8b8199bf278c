/*
 * Follow notes the first frame recorded whole; Due refuses earlier ones and, unless held, any less
 * than 300 ms after the last one sent.
 */
#include "host/window/inspector_feed.h"

#include "platform/inspection.h"

void InspectorFeed::Follow(bool nowOpen, uint64_t nextFrame) {
  if (nowOpen == open) return;
  open = nowOpen;
  if (recordsAlways) return;
  InspectActivity(open);
  wholeFrom = nextFrame;
  sentAny = false;
}

bool InspectorFeed::Due(uint64_t frame, bool held, uint64_t wallNs) {
  if (!open || frame < wholeFrom) return false;
  if (!held && sentAny && wallNs < lastSentNs + kIntervalNs) return false;
  sentAny = true;
  lastSentNs = wallNs;
  return true;
}
