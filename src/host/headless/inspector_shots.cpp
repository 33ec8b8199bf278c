/*
 * Collects inspector pictures while the show runs and writes them out as PNG files only when Write
 * is called. PowerOn switches the machine's recording on and the destructor switches it off, both
 * only if shots were requested.
 */
#include "host/headless/inspector_shots.h"

#include "host/headless/png_writer.h"
#include "platform/inspection.h"

InspectorShots::InspectorShots(std::vector<ShotRequest> requests)
    : wanted(!requests.empty()), schedule({}, std::move(requests)) {}

InspectorShots::~InspectorShots() {
  if (wanted) InspectActivity(false);
}

void InspectorShots::PowerOn() {
  if (!wanted) return;
  InspectActivity(true);
  schedule.PowerOn();
}

void InspectorShots::FrameShown(const Frame& frame, uint64_t nowNs) {
  if (!wanted) return;
  for (const ShotRequest* request : schedule.ShotsOf(frame.number, frame.timeNs)) {
    taken.push_back({request->path, InspectorView(TakeInspectorSnapshot(frame), {})});
  }
  schedule.FrameShown(frame.number, nowNs);
}

bool InspectorShots::Write(std::string* error) const {
  for (const Taken& shot : taken) {
    if (!WriteRgbPng(shot.path, shot.picture.width, shot.picture.height, shot.picture.pixels.data(), error)) return false;
  }
  return true;
}
