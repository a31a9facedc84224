#pragma once
// How often a crashed page is reloaded: a page that brings its web process
// down at every load would otherwise spin forever. A few reloads within the
// window are granted, then none until the oldest falls out of it.
#include <chrono>
#include <cstddef>
#include <deque>

namespace qv::shell {

class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ReloadBudget(std::size_t reloads = 3, Clock::duration window = std::chrono::minutes(1))
      : reloads_(reloads), window_(window) {}

  // Whether a reload may happen now; a granted one is counted.
  bool take(Clock::time_point now) {
    while (!granted_.empty() && now - granted_.front() >= window_) granted_.pop_front();
    if (granted_.size() >= reloads_) return false;
    granted_.push_back(now);
    return true;
  }

 private:
  std::size_t reloads_;
  Clock::duration window_;
  std::deque<Clock::time_point> granted_;
};

}  // namespace qv::shell
