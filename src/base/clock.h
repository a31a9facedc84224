#pragma once
// Time is injected: every deadline, poll step and grace period goes through a
// Clock, so tests can run them instantly with a ManualClock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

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

// A clock that only moves when told to. By default sleep_for advances the time
// by the requested amount at once (and wakes other sleepers whose time has
// come), so a poll loop with a deadline finishes without real waiting.
// With SleepMode::WaitForAdvance a sleeper instead blocks until another thread
// advances the time past its wake-up point; a test then steps a waiting thread
// through its deadlines one advance at a time.
class ManualClock final : public Clock {
 public:
  enum class SleepMode { Advance, WaitForAdvance };

  ManualClock();
  explicit ManualClock(SleepMode mode);
  Instant now() const override;
  SystemTime system_now() const override;
  void sleep_for(Duration d) override;
  void advance(Duration d);
  void set_system_now(SystemTime t);

  // Threads now asleep whose wake-up time lies in the future.
  size_t sleepers() const;
  // Blocks (really) until at least n threads sleep on a future wake-up time.
  void wait_for_sleepers(size_t n) const;

 private:
  size_t sleepers_locked() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable moved_;
  SleepMode mode_ = SleepMode::Advance;
  Instant now_;
  SystemTime system_now_;
  std::multiset<Instant> wake_times_;
};

// Unix time in milliseconds of the given clock.
int64_t unix_millis(const Clock& clock);

}  // namespace qv
