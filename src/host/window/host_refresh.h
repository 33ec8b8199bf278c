// The host display's refresh: its interval and where its refreshes fall on the wall clock.
// Where presents wait for the display's vertical blank, their moments measure both (the
// display's true rate, not its mode's nominal one); elsewhere the nominal rate gives a grid.
// One thread may report presents while another asks for refreshes.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class HostRefresh {
 public:
  // nominalHz: the display mode's refresh rate; 0 where it is not known (then 60 Hz).
  explicit HostRefresh(double nominalHz);

  // A present that waited for a refresh came back at wallNs.
  void Presented(uint64_t wallNs);
  // The refresh interval: measured from the presents, once there are enough, else nominal.
  uint64_t PeriodNs() const;
  // The refreshes after fromNs up to and including toNs.
  std::vector<uint64_t> RefreshesIn(uint64_t fromNs, uint64_t toNs) const;

 private:
  void Measure();

  mutable std::mutex mutex;

  uint64_t nominalNs;
  uint64_t periodNs;
  std::deque<uint64_t> presents;  // the latest, ascending
};
