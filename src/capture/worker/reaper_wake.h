#pragma once
// Lets the reaper sleep while no worker is live instead of waking every pass:
// an app idle in the tray should cost no CPU. Admission rings it; a ring that
// comes before the reaper starts waiting is kept, so none is lost.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qv::capture {

class ReaperWake {
 public:
  void ring() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      rung_ = true;
    }
    cv_.notify_one();
  }

  // Returns when rung (clearing the ring) or after `limit`.
  void wait_for(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(mutex_);
    cv_.wait_for(guard, limit, [this] { return rung_; });
    rung_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool rung_ = false;
};

}  // namespace qv::capture
