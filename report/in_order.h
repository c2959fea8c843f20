#pragma once
// Work of many parts done on several threads, its results used one by one in order: the class
// report reads its cards and writes its pupils this way, so a class of long cards takes the
// time of a few. At most a given number of results are held at once.

#include <cstddef>
#include <functional>

namespace tq::report {

// The number of threads the report uses: the machine's, at most 8.
size_t ReportThreads();

// Calls make(i) for every i below `count` on up to `threads` threads of its own, each taking
// the next part as it comes free, and use(i) for each in order of i once its make has returned.
// make calls must not touch what another make call touches; use runs on the calling thread.
// Parts made and not yet used, and the one in use, have distinct i % slots (slots at least
// `threads`): make(i + slots) starts only once use(i) has returned. So a caller may give each of
// its slots a buffer of its own and use it again and again (a buffer used again costs no new
// pages); more slots than threads let the workers run on past a part that takes long.
void InOrder(size_t count, size_t threads, size_t slots, const std::function<void(size_t)>& make,
             const std::function<void(size_t)>& use);
// The same with as many slots as threads.
void InOrder(size_t count, size_t threads, const std::function<void(size_t)>& make,
             const std::function<void(size_t)>& use);

}  // namespace tq::report
