#include "host/window/host_refresh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnknownHz = 60;
constexpr size_t kMostPresents = 240;  // about the last 4 s of a 60 Hz display
constexpr size_t kLeastIntervals = 8;
// A gap this much longer than the display's (a stall, a pause) starts the measure again.
constexpr uint64_t kMostRefreshesBetween = 8;

}  // namespace

HostRefresh::HostRefresh(double nominalHz)
    : nominalNs(static_cast<uint64_t>(std::llround(1e9 / (nominalHz > 0 ? nominalHz : kUnknownHz)))),
      periodNs(nominalNs) {}

uint64_t HostRefresh::PeriodNs() const {
  std::lock_guard<std::mutex> lock(mutex);
  return periodNs;
}

void HostRefresh::Presented(uint64_t wallNs) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!presents.empty() && (wallNs <= presents.back() || wallNs - presents.back() > kMostRefreshesBetween * periodNs)) {
    presents.clear();
  }
  presents.push_back(wallNs);
  if (presents.size() > kMostPresents) presents.pop_front();
  Measure();
}

// The median interval tells one refresh from a missed one; the span of all the presents over
// the refreshes it held then averages away the jitter of each present's return.
void HostRefresh::Measure() {
  if (presents.size() <= kLeastIntervals) return;
  std::vector<uint64_t> intervals;
  for (size_t i = 1; i < presents.size(); ++i) intervals.push_back(presents[i] - presents[i - 1]);
  std::vector<uint64_t> sorted = intervals;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double median = static_cast<double>(sorted[sorted.size() / 2]);
  if (median <= 0) return;
  uint64_t refreshes = 0;
  for (const uint64_t d : intervals) refreshes += std::max<uint64_t>(1, std::llround(static_cast<double>(d) / median));
  periodNs = (presents.back() - presents.front()) / refreshes;
}

std::vector<uint64_t> HostRefresh::RefreshesIn(uint64_t fromNs, uint64_t toNs) const {
  std::vector<uint64_t> refreshes;
  if (toNs <= fromNs) return refreshes;
  std::lock_guard<std::mutex> lock(mutex);
  // The grid runs through the last present, or the clock's zero where there was none.
  const uint64_t anchor = presents.empty() ? 0 : presents.back();
  uint64_t at = 0;
  if (fromNs >= anchor) {
    at = anchor + ((fromNs - anchor) / periodNs + 1) * periodNs;
  } else {
    const uint64_t back = (anchor - fromNs) / periodNs;
    at = anchor - back * periodNs;
    if (at <= fromNs) at += periodNs;
  }
  for (; at <= toNs; at += periodNs) refreshes.push_back(at);
  return refreshes;
}
