#pragma once
// The async runtime both backends use: a fixed pool of worker threads sized to
// the cores for command tasks, and a blocking pool that grows by one thread
// whenever no idle thread can take a task (its idle threads retire after a
// while). Tasks are fire-and-forget; an exception escaping a task is reported
// on stderr and the thread lives on.

#include <cstddef>
#include <functional>
#include <memory>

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
  // thread. Tasks spawned afterwards are dropped. Idempotent. Called from one
  // of the runtime's own threads (a task dropped the last handle of the
  // application), that thread is left to finish on its own instead of joined.
  void shutdown();

  std::size_t worker_count() const;
  std::size_t blocking_thread_count() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qv::shell
