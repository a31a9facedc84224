#include "shell/thread_pool_runtime.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace qv::shell {
namespace {
// How long an idle blocking thread waits for more work before it retires.
constexpr auto kBlockingKeepAlive = std::chrono::seconds(10);
}  // namespace

ThreadPoolRuntime::ThreadPoolRuntime(std::size_t workers) {
  if (workers == 0) workers = std::max<std::size_t>(2, std::thread::hardware_concurrency());
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { worker_loop(); });
}

ThreadPoolRuntime::~ThreadPoolRuntime() { shutdown(); }

void ThreadPoolRuntime::run_task(std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane: a runtime task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "quorvane: a runtime task failed\n");
  }
  task = nullptr;  // release captures (responders, handles) on this thread
}

void ThreadPoolRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  work_ready_.notify_one();
}

void ThreadPoolRuntime::spawn_blocking(std::function<void()> task) {
  std::vector<std::thread> to_join;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    blocking_queue_.push_back(std::move(task));
    to_join.swap(retired_);
    if (blocking_idle_ < blocking_queue_.size()) {
      ++blocking_threads_;
      blocking_.emplace_back([this] { blocking_loop(); });
    }
  }
  blocking_ready_.notify_one();
  for (auto& t : to_join) t.join();
}

void ThreadPoolRuntime::worker_loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping and drained
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    run_task(task);
  }
}

void ThreadPoolRuntime::blocking_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++blocking_idle_;
    bool has_work = blocking_ready_.wait_for(lock, kBlockingKeepAlive,
                                             [&] { return stopping_ || !blocking_queue_.empty(); });
    --blocking_idle_;
    if (!has_work || blocking_queue_.empty()) break;  // idle too long, or stopping and drained
    auto task = std::move(blocking_queue_.front());
    blocking_queue_.pop_front();
    lock.unlock();
    run_task(task);
    lock.lock();
  }
  // Hand our own std::thread to the retired list so a later call joins it.
  auto self = std::this_thread::get_id();
  for (auto it = blocking_.begin(); it != blocking_.end(); ++it) {
    if (it->get_id() == self) {
      retired_.push_back(std::move(*it));
      blocking_.erase(it);
      break;
    }
  }
  --blocking_threads_;
  blocking_exited_.notify_all();
}

std::size_t ThreadPoolRuntime::blocking_thread_count() const {
  std::lock_guard lock(mutex_);
  return blocking_threads_;
}

void ThreadPoolRuntime::shutdown() {
  std::vector<std::thread> workers;
  std::vector<std::thread> finished;
  {
    std::unique_lock lock(mutex_);
    if (stopping_ && workers_.empty() && blocking_threads_ == 0 && retired_.empty()) return;
    stopping_ = true;
    workers.swap(workers_);
  }
  work_ready_.notify_all();
  blocking_ready_.notify_all();
  for (auto& t : workers) t.join();
  {
    std::unique_lock lock(mutex_);
    blocking_exited_.wait(lock, [&] { return blocking_threads_ == 0; });
    finished.swap(retired_);
  }
  for (auto& t : finished) t.join();
}

}  // namespace qv::shell
