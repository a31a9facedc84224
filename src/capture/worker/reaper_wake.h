#pragma once
// Lets the reaper sleep while no worker is live instead of waking every pass:
// an app idle in the tray should cost no CPU. Admission rings it; a ring that
// comes before the reaper starts waiting is kept, so none is lost. The
// registry rings it once more as it goes, so the reaper can end.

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

  // Returns once rung, clearing the ring.
  void wait() {
    std::unique_lock<std::mutex> guard(mutex_);
    cv_.wait(guard, [this] { return rung_; });
    rung_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool rung_ = false;
};

}  // namespace qv::capture
