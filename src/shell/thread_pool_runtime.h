#pragma once
// The async runtime both backends use: a fixed pool of worker threads sized to
// the cores for command tasks, and a blocking pool that grows by one thread
// whenever no idle thread can take a task (its idle threads retire after a
// while). Tasks are fire-and-forget; an exception escaping a task is reported
// on stderr and the thread lives on.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/task_runtime.h"

namespace qv::shell {

class ThreadPoolRuntime final : public TaskRuntime {
 public:
  // workers == 0 sizes the pool to the hardware threads (at least two).
  explicit ThreadPoolRuntime(std::size_t workers = 0);
  ~ThreadPoolRuntime() override;
  ThreadPoolRuntime(const ThreadPoolRuntime&) = delete;
  ThreadPoolRuntime& operator=(const ThreadPoolRuntime&) = delete;

  void spawn(std::function<void()> task) override;
  void spawn_blocking(std::function<void()> task) override;

  // Stops taking tasks, lets the queued and running ones finish and joins every
  // thread. Tasks spawned afterwards are dropped. Idempotent; must not be
  // called from one of the runtime's own threads.
  void shutdown();

  std::size_t worker_count() const { return workers_.size(); }
  std::size_t blocking_thread_count() const;

 private:
  struct BlockingThread;
  void worker_loop();
  void blocking_loop();
  static void run_task(std::function<void()>& task);

  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable blocking_ready_;
  std::condition_variable blocking_exited_;
  std::deque<std::function<void()>> queue_;
  std::deque<std::function<void()>> blocking_queue_;
  std::vector<std::thread> workers_;
  std::size_t blocking_threads_ = 0;  // alive (idle or busy)
  std::size_t blocking_idle_ = 0;
  std::vector<std::thread> retired_;  // exited blocking threads awaiting join
  std::vector<std::thread> blocking_;
  bool stopping_ = false;
};

}  // namespace qv::shell
