// Work passed from one thread to the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

// A first-in first-out hand-over between two threads that holds at most a few items, so a
// fast producer waits for a slow consumer instead of piling up pictures.
template <typename T>
class HandOver {
 public:
  explicit HandOver(size_t most) : capacity(most) {}
  void Put(T item) {
    std::unique_lock<std::mutex> lock(mutex);
    roomLeft.wait(lock, [&] { return items.size() < capacity; });
    items.push_back(std::move(item));
    itemReady.notify_one();
  }
  T Take() {
    std::unique_lock<std::mutex> lock(mutex);
    itemReady.wait(lock, [&] { return !items.empty(); });
    T item = std::move(items.front());
    items.pop_front();
    roomLeft.notify_one();
    return item;
  }

 private:
  size_t capacity;
  std::mutex mutex;
  std::condition_variable itemReady;
  std::condition_variable roomLeft;
  std::deque<T> items;
};
