// The report's workers: threads that read and figure many files at once, and how many a report of so many items
// is worth. The plain road is one thread doing every item in order; the report's output is the same either way
// (ReportFiles.ABatchKeepsTheOrderOfItsNames in tests/report/report_test.cpp holds the rows and complaints of a
// batch on many workers to those of the files one at a time).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lobeview {

// The workers for a report of items (files, rows): at least 1, two a usable processor, at most 16, and few enough
// that each has some 16 items.
unsigned workersFor(std::size_t items);

// Threads that stay for the whole report, so that a batch does not wait for threads of its own to start: each
// batch hands its work to the workers it needs and waits until all of them have done it.
class WorkerPool {
 public:
  // count: the workers, this thread among them (worker 0).
  explicit WorkerPool(unsigned count) : failures_(count) {
    threads_.reserve(count - 1);
    for (unsigned w = 1; w < count; ++w) threads_.emplace_back([this, w] { serve(w); });
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  unsigned size() const { return unsigned(threads_.size() + 1); }

  // Calls work(worker) on workers 0..workers-1 (at most size()) and returns when all of them have returned. A
  // failure in one (out of memory) calls stop() at once, so that the others end soon, and is raised again here
  // once all have stopped. work and stop are called on several threads at once.
  void run(unsigned workers, const std::function<void(unsigned)>& work, const std::function<void()>& stop) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      work_ = &work;
      stop_ = &stop;
      active_ = std::min(workers, size());
      running_ = active_ - 1;
      std::fill(failures_.begin(), failures_.end(), nullptr);
      ++generation_;
    }
    start_.notify_all();
    guarded(0);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [&] { return running_ == 0; });
    }
    for (const std::exception_ptr& failure : failures_)
      if (failure) std::rethrow_exception(failure);
  }

 private:
  void guarded(unsigned worker) {
    try {
      (*work_)(worker);
    } catch (...) {
      failures_[worker] = std::current_exception();
      (*stop_)();
    }
  }

  void serve(unsigned worker) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return closing_ || generation_ != seen; });
      if (closing_) return;
      seen = generation_;
      if (worker >= active_) continue;
      lock.unlock();
      guarded(worker);
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  std::uint64_t generation_ = 0;  // one more for every run
  bool closing_ = false;
  unsigned active_ = 0;   // the workers of this run
  unsigned running_ = 0;  // the workers of this run but this thread that have not finished it
  const std::function<void(unsigned)>* work_ = nullptr;
  const std::function<void()>* stop_ = nullptr;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::thread> threads_;
};

}  // namespace lobeview
