/*
 * Callers and workers share one queue under one mutex: enqueue adds a job and wakes a thread, and
 * shutdown sets a flag that workers obey only once the queue is empty.
 */
#include "web/worker_pool.hpp"

#include <utility>

namespace ostrivel::web {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

bool WorkerPool::enqueue(std::function<void()> job) noexcept {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (stopping_) return false;
    try {
      jobs_.push_back(std::move(job));
    } catch (...) {
      return false;
    }
  }
  changed_.notify_one();
  return true;
}

void WorkerPool::shutdown() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The destructor repeats this after an explicit shutdown, so threads already joined are skipped.
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, with nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run without the lock, so other workers can take jobs meanwhile; an exception leaving a job
    // would end the process.
    job();
  }
}

}  // namespace ostrivel::web
