#include "base/clock.h"

#include <thread>

namespace qv {
namespace {

class SystemClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
  SystemTime system_now() const override { return std::chrono::system_clock::now(); }
  void sleep_for(Duration d) override { std::this_thread::sleep_for(d); }
};

}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

ManualClock::ManualClock()
    : now_(Instant{} + std::chrono::hours(1)),
      system_now_(SystemTime{} + std::chrono::seconds(1'700'000'000)) {}

Clock::Instant ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

Clock::SystemTime ManualClock::system_now() const {
  std::lock_guard lock(mutex_);
  return system_now_;
}

void ManualClock::sleep_for(Duration d) {
  advance(d);
  // Let other threads observe the new time before the sleeper goes on.
  std::this_thread::yield();
}

void ManualClock::advance(Duration d) {
  {
    std::lock_guard lock(mutex_);
    now_ += d;
    system_now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  }
  moved_.notify_all();
}

void ManualClock::set_system_now(SystemTime t) {
  std::lock_guard lock(mutex_);
  system_now_ = t;
}

int64_t unix_millis(const Clock& clock) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             clock.system_now().time_since_epoch())
      .count();
}

}  // namespace qv
