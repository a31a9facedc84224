#pragma once
// The async runtime: worker threads for asynchronous command tasks and clean-up
// tasks, and a separate blocking pool for work that sleeps or waits for long
// (trace appends, the exit wait). Tasks are fire-and-forget.

#include <functional>

namespace qv::shell {

class TaskRuntime {
 public:
  virtual ~TaskRuntime() = default;
  virtual void spawn(std::function<void()> task) = 0;
  virtual void spawn_blocking(std::function<void()> task) = 0;
};

}  // namespace qv::shell
