// Judder: how evenly motion moves from one host refresh to the next, for each way of
// presenting the show's frames on a display of a fixed refresh rate. The motion advances one
// step a frame, as a turning object does at a steady spin; a refresh shows the mix of the
// steps its frames reached, and the spread of the steps between refreshes is the judder.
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

Spread StepsBetweenRefreshes(Presentation how, const std::vector<uint64_t>& frames, double hz) {
  std::vector<double> steps;
  double last = -1;
  const uint64_t period = static_cast<uint64_t>(std::llround(1e9 / hz));
  for (uint64_t r = frames.front() + period; r + period <= frames.back(); r += period) {
    double reached = 0;
    for (const FrameShare& s : PresentedFrames(how, frames, r - period, r)) reached += s.weight * static_cast<double>(s.frame);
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
  }
  return 0;
}
