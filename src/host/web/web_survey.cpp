/*
 * Frame times gather in timesNs and go to the page in batches, once a slice has ended and a last
 * time in End, while scene starts go at once. The same callbacks tell the schedule of scenes,
 * iterations and frames at the machine's current time.
 */
#include "host/web/web_survey.h"

#include <emscripten.h>

#include <string>

#include "host/web/web_slices.h"

namespace {

// The frames from first on, their virtual times in nanoseconds.
EM_JS(void, PageSurveyTimes, (double first, const double* timesNs, int count), {
  Module.unchainedPage.surveyTimes(first, Module.HEAPF64.slice(timesNs >> 3, (timesNs >> 3) + count));
});
EM_JS(void, PageSurveyScene, (double firstFrame, const char* name),
      { Module.unchainedPage.surveyScene(firstFrame, UTF8ToString(name)); });
EM_JS(void, PageSurveyEnd, (double frames), { Module.unchainedPage.surveyEnd(frames); });

}  // namespace

WebSurveyHost::WebSurveyHost(const HostOptions& options) : schedule(options.keys, {}) {}

void WebSurveyHost::OnPowerOn() { schedule.PowerOn(); }

void WebSurveyHost::OnScene(std::string_view name) {
  schedule.SceneStarted(name, MachineNowNs());
  // frames is one past the last frame shown, so the scene begins with the frame still to come:
  // after frame 41 it is 42.
  if (name != "shell") PageSurveyScene(static_cast<double>(frames), std::string(name).c_str());
}

void WebSurveyHost::OnSceneFrame(uint32_t iteration) {
  schedule.SceneIteration(MachineScene(), iteration, MachineNowNs());
}

void WebSurveyHost::OnFrame(const Frame& frame) {
  timesNs.push_back(static_cast<double>(frame.timeNs));
  schedule.FrameShown(frame.number, MachineNowNs());
  frames = frame.number + 1;
  if (YieldAfterSlice()) SendTimes();
}

void WebSurveyHost::End() {
  SendTimes();
  PageSurveyEnd(static_cast<double>(frames));
}

void WebSurveyHost::SendTimes() {
  if (timesNs.empty()) return;
  PageSurveyTimes(static_cast<double>(sentFrames), timesNs.data(), static_cast<int>(timesNs.size()));
  // The index of the next batch's first frame: 100 sent and 20 more make it 120.
  sentFrames += timesNs.size();
  timesNs.clear();
}
