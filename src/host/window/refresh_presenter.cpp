/*
 * Keep queues the latest frames, eight at most, under rising numbers. Before each Keep,
 * RefreshesBefore gives the refreshes still to be composed from the frames already there, and
 * Compose turns each into weighted shares, works out the area that changed and, for Blend, mixes
 * it there. The shares of the last refresh stay by number, so that the next one can tell whether
 * and where it differs.
 */
#include "host/window/refresh_presenter.h"

#include <algorithm>
#include <cstring>

#include "host/common/linear_blend.h"

namespace {

// More frames than a refresh of the slowest display covers.
constexpr size_t kMostKept = 8;

bool SameShares(const std::vector<FrameShare>& a, const std::vector<FrameShare>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const FrameShare& x, const FrameShare& y) {
           return x.frame == y.frame && x.weight == y.weight;
         });
}

}  // namespace

// nextNumber runs on, so numbers are not used twice; with composed false the next refresh covers
// the whole picture.
void RefreshPresenter::Restart() {
  kept.clear();
  composed = false;
  composedAtNs = 0;
  lastShares.clear();
}

std::vector<uint64_t> RefreshPresenter::RefreshesBefore(uint64_t momentNs, uint64_t nowNs) const {
  if (kept.empty() || momentNs == 0) return {};
  // Ends 1 ns before the moment: a refresh exactly on it waits until that frame is kept. The zero
  // check above keeps this from wrapping.
  std::vector<uint64_t> due = refresh.RefreshesIn(std::max(kept.back().momentNs, composedAtNs), momentNs - 1);
  const auto future = std::lower_bound(due.begin(), due.end(), nowNs);
  // With refreshes at 100, 117, 133 and 150 and now at 140, 133 and 150 stay.
  if (future - due.begin() > 1) due.erase(due.begin(), future - 1);
  return due;
}

PictureRect RefreshPresenter::Compose(uint64_t refreshNs, const Canvas& out) {
  if (kept.empty()) return {};
  composedAtNs = refreshNs;
  std::vector<uint64_t> moments;
  for (const Kept& k : kept) moments.push_back(k.momentNs);
  const uint64_t period = refresh.PeriodNs();
  std::vector<FrameShare> shares = PresentedFrames(how, moments, refreshNs - std::min(period, refreshNs), refreshNs);
  if (shares.empty()) return {};
  // From an index in kept to the frame's number, since indices shift when the oldest frame is
  // dropped.
  for (FrameShare& s : shares) s.frame = static_cast<size_t>(kept[s.frame].number);
  if (composed && SameShares(shares, lastShares)) return {};
  // Outside what changed since the first frame of the refresh before, every frame of both
  // refreshes is the same picture, and so is their mix.
  const PictureRect area = composed ? ChangedSince(lastShares.front().frame) : PictureRect{0, 0, width, height};
  composed = true;
  lastShares = shares;
  if (KeepsPictures() && area.width > 0 && area.height > 0) Mix(shares, area, out);
  return area;
}

PictureRect RefreshPresenter::Flush(const Canvas& out) {
  if (kept.empty()) return {};
  // One period after the last moment, the refresh's interval starts at that moment, so earlier
  // frames have no part in it.
  const PictureRect area = Compose(kept.back().momentNs + refresh.PeriodNs(), out);
  composedAtNs = kept.back().momentNs;  // the refreshes to come are still to compose
  return area;
}

void RefreshPresenter::Keep(const uint32_t* pixels, int pictureWidth, int pictureHeight, int pitch,
                            const PictureRect& changed, uint64_t momentNs) {
  const bool resized = pictureWidth != width || pictureHeight != height;
  // Moments in kept must ascend, so one that does not come later starts the queue afresh.
  if (resized || (!kept.empty() && momentNs <= kept.back().momentNs)) Restart();
  // FreeBuffer does not look at a buffer's size, so those of the old size must go.
  if (resized) spare.clear();
  width = pictureWidth;
  height = pictureHeight;
  Kept k{nextNumber++, momentNs, changed, nullptr};
  if (KeepsPictures()) {
    // An unchanged frame shares its predecessor's buffer, which saves the copy and lets Mix know
    // the two by their pointer.
    const bool same = !kept.empty() && (changed.width <= 0 || changed.height <= 0);
    k.pixels = same ? kept.back().pixels : FreeBuffer(static_cast<size_t>(width) * height);
    if (!same) {
      for (int y = 0; y < height; ++y) {
        std::memcpy(k.pixels->data() + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(width) * 4);
      }
    }
  }
  kept.push_back(std::move(k));
  if (kept.size() > kMostKept) kept.pop_front();
}

std::shared_ptr<std::vector<uint32_t>> RefreshPresenter::FreeBuffer(size_t size) {
  for (const auto& buffer : spare) {
    // Held by spare alone: no kept frame still shows this buffer, so it may be overwritten.
    if (buffer.use_count() == 1) return buffer;
  }
  return spare.emplace_back(std::make_shared<std::vector<uint32_t>>(size));
}

PictureRect RefreshPresenter::ChangedSince(uint64_t number) const {
  // The changes since a frame already dropped are no longer all known, so the whole picture
  // counts.
  if (number < kept.front().number) return PictureRect{0, 0, width, height};
  PictureRect area;
  for (const Kept& k : kept) {
    if (k.number > number) area = UnionOf(area, k.changed);
  }
  return area;
}

void RefreshPresenter::Mix(const std::vector<FrameShare>& shares, const PictureRect& area, const Canvas& out) const {
  // Frames that show the same picture count once, with their weights added up.
  std::vector<WeightedPixels> sources;
  std::vector<const std::vector<uint32_t>*> pictures;
  for (const FrameShare& s : shares) {
    // Numbers in kept are consecutive: with 12 at the front, frame 14 is at index 2.
    const std::vector<uint32_t>* p = kept[s.frame - kept.front().number].pixels.get();
    const auto at = std::find(pictures.begin(), pictures.end(), p);
    if (at != pictures.end()) {
      sources[static_cast<size_t>(at - pictures.begin())].weight += s.weight;
      continue;
    }
    pictures.push_back(p);
    sources.push_back({nullptr, s.weight});
  }
  for (int y = area.y; y < area.y + area.height; ++y) {
    const size_t from = static_cast<size_t>(y) * width + static_cast<size_t>(area.x);
    uint32_t* row = out.pixels + static_cast<size_t>(y) * out.pitch + area.x;
    if (pictures.size() == 1) {
      std::memcpy(row, pictures[0]->data() + from, static_cast<size_t>(area.width) * 4);
      continue;
    }
    for (size_t i = 0; i < sources.size(); ++i) sources[i].pixels = pictures[i]->data() + from;
    BlendInLinearLight(sources, row, static_cast<size_t>(area.width));
  }
}
