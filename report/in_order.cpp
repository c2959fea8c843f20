#include "report/in_order.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace tq::report {

size_t ReportThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp<size_t>(n == 0 ? 1 : n, 1, 8);
}

void InOrder(size_t count, size_t threads, const std::function<void(size_t)>& make,
             const std::function<void(size_t)>& use) {
  threads = std::max<size_t>(threads, 1);
  for (size_t base = 0; base < count; base += threads) {
    const size_t end = std::min(count, base + threads);
    if (end - base == 1) {
      make(base);
    } else {
      std::vector<std::thread> workers;
      workers.reserve(end - base);
      for (size_t i = base; i < end; ++i) workers.emplace_back([&make, i] { make(i); });
      for (auto& w : workers) w.join();
    }
    for (size_t i = base; i < end; ++i) use(i);
  }
}

}  // namespace tq::report
