#pragma once
// Work of many parts done on several threads, its results used one by one in order: the class
// report reads its cards and writes its pupils this way, so a class of long cards takes the
// time of a few. At most `threads` results are held at once.

#include <cstddef>
#include <functional>

namespace tq::report {

// The number of threads the report uses: the machine's, at most 8.
size_t ReportThreads();

// Calls make(i) for every i below `count` on up to `threads` threads of its own, each taking
// the next part as it comes free, and use(i) for each in order of i once its make has returned.
// make calls must not touch what another make call touches; use runs on the calling thread. The
// calls running together have distinct i % threads, so a caller may give each of its `threads`
// slots a buffer of its own and use it again and again (a buffer used again costs no new pages).
void InOrder(size_t count, size_t threads, const std::function<void(size_t)>& make,
             const std::function<void(size_t)>& use);

}  // namespace tq::report
