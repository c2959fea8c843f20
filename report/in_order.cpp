#include "report/in_order.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tq::report {

size_t ReportThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp<size_t>(n == 0 ? 1 : n, 1, 8);
}

void InOrder(size_t count, size_t threads, const std::function<void(size_t)>& make,
             const std::function<void(size_t)>& use) {
  InOrder(count, threads, threads, make, use);
}

void InOrder(size_t count, size_t threads, size_t slots, const std::function<void(size_t)>& make,
             const std::function<void(size_t)>& use) {
  threads = std::clamp<size_t>(threads, 1, std::max<size_t>(count, 1));
  slots = std::max(slots, threads);
  if (threads == 1) {
    for (size_t i = 0; i < count; ++i) {
      make(i);
      use(i);
    }
    return;
  }
  // Workers take the next part as they come free, never `slots` or more ahead of the parts
  // used, so that part i + slots is made only once part i is used; the caller uses each in turn.
  // Each wakes only whom it concerns: the caller when the part it waits for is made, one
  // worker when a part is used (one more may start), all of them when no part is left.
  std::mutex mutex;
  std::condition_variable partMade, slotFree;
  size_t next = 0;     // the next part to make
  size_t used = 0;     // parts used so far
  size_t awaited = 0;  // the part the caller waits for
  std::vector<char> made(count, 0);
  auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      slotFree.wait(lock, [&] { return next >= count || next < used + slots; });
      if (next >= count) return;
      const size_t i = next++;
      if (next >= count) slotFree.notify_all();  // the others may leave
      lock.unlock();
      make(i);
      lock.lock();
      made[i] = 1;
      if (i == awaited) partMade.notify_one();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(threads);
  {
    // The workers start together once all are made: making a thread maps its stack, which
    // waits while the threads already at work take their page faults, so that started one by
    // one they would come milliseconds apart.
    std::lock_guard lock(mutex);
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(work);
  }
  for (size_t i = 0; i < count; ++i) {
    {
      std::unique_lock lock(mutex);
      awaited = i;
      partMade.wait(lock, [&] { return made[i] != 0; });
    }
    use(i);
    {
      std::lock_guard lock(mutex);
      ++used;
    }
    slotFree.notify_one();
  }
  for (auto& w : workers) w.join();
}

}  // namespace tq::report
