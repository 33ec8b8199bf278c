// Judder: how evenly motion moves from one host refresh to the next, for each way of
// presenting the show's frames on a display of a fixed refresh rate. The motion advances one
// step a frame, as a turning object does at a steady spin; a refresh shows the mix of the
// steps its frames reached, and the spread of the steps between refreshes is the judder. The
// last row of each rate is the window's blend where presents cannot wait for the refresh.
//   judder FRAMELOG [SCENE] [HZ]...   frame moments from a frame log (of that scene alone)
//   judder                            frames at the 400-line modes' rate, 60 s
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/common/presentation.h"

namespace {

struct Spread {
  double least = 0;
  double most = 0;
  double deviation = 0;
};

std::vector<uint64_t> FramesFromLog(const char* path, const std::string& scene) {
  std::vector<uint64_t> frames;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("\"t_us\":");
    if (at == std::string::npos) continue;
    if (!scene.empty() && line.find("\"scene\":\"" + scene + "\"") == std::string::npos) continue;
    frames.push_back(std::stoull(line.substr(at + 7)) * 1000);
  }
  return frames;
}

std::vector<uint64_t> SteadyFrames() {
  const double hz = 25175000.0 / (800 * 449);
  std::vector<uint64_t> frames;
  for (int k = 0; k < 60 * 70; ++k) frames.push_back(static_cast<uint64_t>(std::llround(k * 1e9 / hz)));
  return frames;
}

// The motion a picture composed at refresh r of the grid shows.
double Reached(Presentation how, const std::vector<uint64_t>& frames, uint64_t gridPeriod, uint64_t r) {
  double reached = 0;
  for (const FrameShare& s : PresentedFrames(how, frames, r - gridPeriod, r)) reached += s.weight * static_cast<double>(s.frame);
  return reached;
}

// gridHz: the refreshes the pictures are composed for; 0: the display's own, as where presents
// wait for them. Otherwise (the window on a shared-memory image, on the display mode's nominal
// rate) each refresh of the display shows the last picture composed before it.
Spread StepsBetweenRefreshes(Presentation how, const std::vector<uint64_t>& frames, double hz, double gridHz = 0) {
  std::vector<double> steps;
  double last = -1;
  const uint64_t period = static_cast<uint64_t>(std::llround(1e9 / hz));
  const uint64_t grid = gridHz > 0 ? static_cast<uint64_t>(std::llround(1e9 / gridHz)) : period;
  // Off the display's phase by a third of a refresh, as a grid on the wall clock would be.
  const uint64_t gridStart = frames.front() + grid + (gridHz > 0 ? period / 3 : 0);
  for (uint64_t r = frames.front() + 2 * grid; r + period <= frames.back(); r += period) {
    const uint64_t composed = gridHz > 0 ? gridStart + (r - gridStart) / grid * grid : r;
    const double reached = Reached(how, frames, grid, composed);
    if (last >= 0) steps.push_back(reached - last);
    last = reached;
  }
  Spread spread{*std::min_element(steps.begin(), steps.end()), *std::max_element(steps.begin(), steps.end()), 0};
  double mean = 0;
  for (const double s : steps) mean += s / static_cast<double>(steps.size());
  for (const double s : steps) spread.deviation += (s - mean) * (s - mean) / static_cast<double>(steps.size());
  spread.deviation = std::sqrt(spread.deviation);
  return spread;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint64_t> frames = argc > 1 ? FramesFromLog(argv[1], argc > 2 ? argv[2] : "") : SteadyFrames();
  if (frames.size() < 100) {
    std::fprintf(stderr, "judder: fewer than 100 frames to present\n");
    return 2;
  }
  std::vector<double> rates;
  for (int i = 3; i < argc; ++i) rates.push_back(std::stod(argv[i]));
  if (rates.empty()) rates = {60, 59.94, 75, 144};
  std::printf("%zu frames; motion steps (in frames) between refreshes: least, most, spread, deviation\n", frames.size());
  for (const double hz : rates) {
    for (const auto& [name, how] : {std::pair{"exact", Presentation::Exact}, std::pair{"nearest", Presentation::Nearest},
                                    std::pair{"blend", Presentation::Blend}}) {
      const Spread s = StepsBetweenRefreshes(how, frames, hz);
      std::printf("%7.2f Hz %-8s %.3f %.3f %.3f %.3f\n", hz, name, s.least, s.most, s.most - s.least, s.deviation);
    }
    // The display mode names its rate in whole hertz.
    const Spread grid = StepsBetweenRefreshes(Presentation::Blend, frames, hz, std::round(hz));
    std::printf("%7.2f Hz %-8s %.3f %.3f %.3f %.3f  (composed on a %.0f Hz grid on the wall clock)\n", hz, "blend",
                grid.least, grid.most, grid.most - grid.least, grid.deviation, std::round(hz));
  }
  return 0;
}
