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
  threads = std::clamp<size_t>(threads, 1, std::max<size_t>(count, 1));
  if (threads == 1) {
    for (size_t i = 0; i < count; ++i) {
      make(i);
      use(i);
    }
    return;
  }
  // Workers take the next part as they come free, never more than `threads` ahead of the part
  // in use, so that part i and part i + threads never run at once; the caller uses each in turn.
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0;  // the next part to make
  size_t used = 0;  // parts used so far
  std::vector<char> made(count, 0);
  auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return next >= count || next < used + threads; });
      if (next >= count) return;
      const size_t i = next++;
      lock.unlock();
      make(i);
      lock.lock();
      made[i] = 1;
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (size_t t = 0; t < threads; ++t) workers.emplace_back(work);
  for (size_t i = 0; i < count; ++i) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return made[i] != 0; });
    }
    use(i);
    {
      std::lock_guard lock(mutex);
      ++used;
    }
    changed.notify_all();
  }
  for (auto& w : workers) w.join();
}

}  // namespace tq::report
