#include "report/worker_pool.h"

#include <sched.h>

#include <algorithm>

namespace lobeview {

namespace {

// The processors this process may run on, at least 1.
unsigned usableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Reading a file is mostly the kernel's work, and a worker can wait in it (for the disk, or for its processor, which
// a busy machine gives to other work a while): two workers a processor keep every processor busy in the meantime.
constexpr unsigned kWorkersPerProcessor = 2;
constexpr unsigned kMostWorkers = 16;
// Few enough items a worker that starting a thread is worth it.
constexpr std::size_t kItemsPerWorker = 16;

}  // namespace

unsigned workersFor(std::size_t items) {
  const std::size_t useful = (items + kItemsPerWorker - 1) / kItemsPerWorker;
  return unsigned(std::max<std::size_t>(
      1, std::min<std::size_t>({usableProcessors() * kWorkersPerProcessor, kMostWorkers, useful})));
}

}  // namespace lobeview
