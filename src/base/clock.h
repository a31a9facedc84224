#pragma once
// Time is injected: every deadline, poll step and grace period goes through a
// Clock, so tests can run them instantly with a ManualClock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qv {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using Instant = std::chrono::steady_clock::time_point;
  using SystemTime = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  virtual SystemTime system_now() const = 0;
  virtual void sleep_for(Duration d) = 0;
};

// The real clocks of the process.
Clock& system_clock();

// A clock that only moves when told to. sleep_for advances the time by the
// requested amount at once (and wakes other sleepers whose time has come), so a
// poll loop with a deadline finishes without real waiting.
class ManualClock final : public Clock {
 public:
  ManualClock();
  Instant now() const override;
  SystemTime system_now() const override;
  void sleep_for(Duration d) override;
  void advance(Duration d);
  void set_system_now(SystemTime t);

 private:
  mutable std::mutex mutex_;
  std::condition_variable moved_;
  Instant now_;
  SystemTime system_now_;
};

// Unix time in milliseconds of the given clock.
int64_t unix_millis(const Clock& clock);

}  // namespace qv
