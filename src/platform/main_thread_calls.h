#pragma once
// Calls from other threads into a main loop that may already have ended. The
// caller waits until its closure has run on the loop, or fails with the text
// the shell uses for the same case once the loop is declared gone: a closure
// still queued then never runs, and one already running is waited for.

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "base/result.h"

namespace qv::platform {

inline constexpr const char* kMainLoopGone = "Main thread operation did not complete";

class MainThreadCalls {
 public:
  // Queues a closure on the main loop; it runs there later, or never.
  using Post = std::function<void(std::function<void()>)>;
  explicit MainThreadCalls(Post post) : post_(std::move(post)) {}

  // Not for the main thread itself: it would wait for its own loop.
  Status run(const std::function<void()>& work);
  // The loop has ended: fails the callers waiting now and every later one.
  void end();

 private:
  struct Waiter {
    enum class State { Queued, Running, Done, Dropped };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Queued;
  };
  Post post_;
  std::mutex mutex_;
  bool gone_ = false;
  std::list<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace qv::platform
