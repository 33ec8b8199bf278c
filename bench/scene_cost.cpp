// The machine's own CPU cost per displayed frame in each scene: the show drawing through
// the emulated VGA and the renderer scanning out every frame with its line colours, as
// for the window, but with no host work at all. The best of several whole-show runs.
// Usage: scene_cost [--cold] [RUNS] [PROFILE]
//        scene_cost --paint [WIDTHxHEIGHT] [--look crt] [RUNS] [PROFILE]
//        scene_cost --hash [PROFILE]
// --cold empties the caches at every frame, as the window's pacing sleeps leave them (the
// emptying itself not counted): the window's machine thread costs about this much.
// --paint times instead the window's painting of every frame, warm, on a canvas of that size
// (by default 656x497, the window's at --scale 2: whole multiples of the raster; a size such
// as 640x480 is not): what the painter and the scaler cost in each scene; --look crt paints
// with the window's CRT look.
// --hash prints instead one hash of every frame's raster and line colours, to show that a
// change to the machine left the window's pictures as they were.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/window/window_painter.h"
#include "platform/machine.h"
#include "shell/show.h"

namespace {

uint64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

struct SceneCost {
  uint64_t cpuNs = 0;
  uint64_t frames = 0;
};

// Charges the time and frames since the last scene change to the scene that ran.
class CostHost : public MachineHost {
 public:
  // A canvas size of 0x0: no painting.
  CostHost(bool coldCaches, int canvasWidth, int canvasHeight, PictureLook look)
      : cold(coldCaches), paint(canvasWidth > 0), width(canvasWidth), height(canvasHeight),
        painter(false, PictureAspect::Monitor, look) {}
  void OnFrame(const Frame& frame) override {
    ++frames;
    if (cold) EmptyCaches();
    if (paint) Paint(frame);
  }
  void OnScene(std::string_view name) override { Close(std::string(name)); }
  bool WantsPixels() const override { return true; }
  bool WantsColours() const override { return true; }
  bool WantsImage(const Frame&) const override { return false; }
  void Close(const std::string& next) {
    const uint64_t now = ThreadCpuNs();
    SceneCost& cost = costs[scene];
    cost.cpuNs += paint ? paintNs : now - since;
    cost.frames += frames;
    scene = next;
    since = now;
    frames = 0;
    paintNs = 0;
  }

  std::map<std::string, SceneCost> costs;
  std::string scene = "shell";
  uint64_t since = ThreadCpuNs();
  uint64_t frames = 0;

 private:
  // Writes a buffer larger than the last-level cache, and charges that time to nobody.
  void EmptyCaches() {
    const uint64_t start = ThreadCpuNs();
    for (size_t at = 0; at < junk.size(); at += 64) ++junk[at];
    since += ThreadCpuNs() - start;
  }

  void Paint(const Frame& frame) {
    const uint64_t start = ThreadCpuNs();
    painter.Paint(frame, Canvas{canvas.data(), width, height, width}, false);
    paintNs += ThreadCpuNs() - start;
  }

  bool cold;
  bool paint;
  int width;
  int height;
  std::vector<uint8_t> junk = std::vector<uint8_t>(cold ? 32u << 20 : 0);
  WindowPainter painter;
  std::vector<uint32_t> canvas = std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint64_t paintNs = 0;
};

// FNV-1a over 64-bit words.
class HashHost : public MachineHost {
 public:
  void OnFrame(const Frame& frame) override {
    for (int y = 0; y < frame.rasterHeight; ++y) {
      Add(frame.raster + static_cast<size_t>(y) * frame.rasterStride, static_cast<size_t>(frame.rasterWidth));
    }
    Add(frame.linePalettes, sizeof(uint16_t) * static_cast<size_t>(frame.rasterHeight));
    Add(frame.palettes, 1024 * static_cast<size_t>(frame.paletteCount));
    Add(frame.image, static_cast<size_t>(frame.imageWidth) * frame.imageHeight);
    const uint64_t flags = frame.unchanged | frame.imageUnchanged << 1;
    Add(&flags, sizeof flags);
  }
  bool WantsPixels() const override { return true; }
  bool WantsColours() const override { return true; }

  uint64_t hash = 0xCBF29CE484222325u;

 private:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      hash = (hash ^ word) * 0x100000001B3u;
    }
    for (size_t i = size - size % 8; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3u;
  }
};

double MicrosPerFrame(const SceneCost& cost) {
  return cost.frames == 0 ? 0 : static_cast<double>(cost.cpuNs) / 1000.0 / static_cast<double>(cost.frames);
}

// One whole show in a child process, since the show's program state starts only once per
// process; the child sends back each scene's cost.
std::map<std::string, SceneCost> RunOnce(MachineConfig config, bool cold, int canvasWidth, int canvasHeight,
                                         PictureLook look) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    CostHost host(cold, canvasWidth, canvasHeight, look);
    config.host = &host;
    RunProgram(config, ShowMain);
    host.Close("");
    FILE* out = fdopen(ends[1], "w");
    for (const auto& [name, cost] : host.costs) {
      std::fprintf(out, "%s %llu %llu\n", name.c_str(), static_cast<unsigned long long>(cost.cpuNs),
                   static_cast<unsigned long long>(cost.frames));
    }
    _exit(std::fclose(out) == 0 ? 0 : 1);
  }
  close(ends[1]);
  std::map<std::string, SceneCost> costs;
  FILE* in = fdopen(ends[0], "r");
  char name[64];
  unsigned long long cpuNs = 0;
  unsigned long long frames = 0;
  while (std::fscanf(in, "%63s %llu %llu", name, &cpuNs, &frames) == 3) costs[name] = SceneCost{cpuNs, frames};
  std::fclose(in);
  if (child > 0) waitpid(child, nullptr, 0);
  return costs;
}

}  // namespace

int main(int argc, char** argv) {
  const bool hash = argc > 1 && std::strcmp(argv[1], "--hash") == 0;
  const bool cold = argc > 1 && std::strcmp(argv[1], "--cold") == 0;
  const bool paint = argc > 1 && std::strcmp(argv[1], "--paint") == 0;
  if (hash || cold || paint) {
    --argc;
    ++argv;
  }
  int canvasWidth = 0;
  int canvasHeight = 0;
  PictureLook look = PictureLook::Sharp;
  if (paint) {
    canvasWidth = 656;
    canvasHeight = 497;
    if (argc > 1 && std::strchr(argv[1], 'x') != nullptr) {
      if (std::sscanf(argv[1], "%dx%d", &canvasWidth, &canvasHeight) != 2 || canvasWidth < 1 || canvasHeight < 1 ||
          canvasWidth > 8192 || canvasHeight > 8192) {
        std::fprintf(stderr, "scene_cost: not a canvas size: \"%s\"\n", argv[1]);
        return 2;
      }
      --argc;
      ++argv;
    }
    if (argc > 2 && std::strcmp(argv[1], "--look") == 0) {
      if (std::strcmp(argv[2], "crt") != 0 && std::strcmp(argv[2], "sharp") != 0) {
        std::fprintf(stderr, "scene_cost: not a look: \"%s\"\n", argv[2]);
        return 2;
      }
      look = std::strcmp(argv[2], "crt") == 0 ? PictureLook::Crt : PictureLook::Sharp;
      argc -= 2;
      argv += 2;
    }
  }
  const int runs = argc > 1 && !hash ? std::max(1, std::atoi(argv[1])) : 5;
  MachineConfig config;
  const char* profile = hash ? (argc > 1 ? argv[1] : nullptr) : (argc > 2 ? argv[2] : nullptr);
  if (profile != nullptr) config.profile = FindMachineProfile(profile);
  if (config.profile == nullptr) {
    std::fprintf(stderr, "scene_cost: unknown machine \"%s\"\n", profile);
    return 2;
  }
  config.commandTail = " PLAY";
  if (hash) {
    HashHost host;
    config.host = &host;
    RunProgram(config, ShowMain);
    std::printf("%016llx\n", static_cast<unsigned long long>(host.hash));
    return 0;
  }
  std::map<std::string, SceneCost> best;
  for (int run = 0; run < runs; ++run) {
    for (const auto& [name, cost] : RunOnce(config, cold, canvasWidth, canvasHeight, look)) {
      auto found = best.find(name);
      if (found == best.end() || cost.cpuNs < found->second.cpuNs) best[name] = cost;
    }
  }
  if (best.empty()) {
    std::fprintf(stderr, "scene_cost: the show's run failed\n");
    return 1;
  }
  std::printf("%-10s %7s %10s %9s\n", "scene", "frames", "cpu ms", "us/frame");
  SceneCost total;
  for (const auto& [name, cost] : best) {
    std::printf("%-10s %7llu %10.1f %9.1f\n", name.c_str(), static_cast<unsigned long long>(cost.frames),
                static_cast<double>(cost.cpuNs) / 1e6, MicrosPerFrame(cost));
    total.cpuNs += cost.cpuNs;
    total.frames += cost.frames;
  }
  std::printf("%-10s %7llu %10.1f %9.1f\n", "all", static_cast<unsigned long long>(total.frames),
              static_cast<double>(total.cpuNs) / 1e6, MicrosPerFrame(total));
  return 0;
}
