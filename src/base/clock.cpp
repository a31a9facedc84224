/*
 * Provides the process clock as a single SystemClock, plus ManualClock, whose time moves only
 * through advance or through sleep_for in Advance mode. In WaitForAdvance mode, each sleeper
 * records its wake time in a multiset under the mutex and waits on the condition variable until
 * advance moves the time past it. The same condition variable wakes wait_for_sleepers whenever a
 * sleeper registers or the time moves.
 */
#include "base/clock.h"

#include <iterator>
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

ManualClock::ManualClock(SleepMode mode) : ManualClock() { mode_ = mode; }

void ManualClock::sleep_for(Duration d) {
  if (mode_ == SleepMode::Advance) {
    advance(d);
    // Let other threads observe the new time before the sleeper goes on.
    std::this_thread::yield();
    return;
  }
  std::unique_lock lock(mutex_);
  const Instant wake = now_ + d;
  // A multiset is used because two sleepers may share a wake time. Erasing through the returned
  // iterator removes only this sleeper's entry.
  auto slot = wake_times_.insert(wake);
  // Wakes wait_for_sleepers so it sees the newly registered sleeper.
  moved_.notify_all();
  // The wait releases the mutex, so advance can run and notify; the predicate is checked again
  // after each wake.
  moved_.wait(lock, [&] { return now_ >= wake; });
  wake_times_.erase(slot);
}

size_t ManualClock::sleepers_locked() const {
  // Counts only wake times strictly after the current time. For a 5 ms sleeper, after advancing 4
  // ms it still counts as 1; after 5 ms it counts as 0, even before the thread actually wakes.
  return static_cast<size_t>(std::distance(wake_times_.upper_bound(now_), wake_times_.end()));
}

size_t ManualClock::sleepers() const {
  std::lock_guard lock(mutex_);
  return sleepers_locked();
}

void ManualClock::wait_for_sleepers(size_t n) const {
  std::unique_lock lock(mutex_);
  moved_.wait(lock, [&] { return sleepers_locked() >= n; });
}

void ManualClock::advance(Duration d) {
  {
    std::lock_guard lock(mutex_);
    now_ += d;
    // System time moves by the same amount, cast to system_clock's own duration type.
    system_now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  }
  // Notifies after releasing the lock, waking both sleepers and any wait_for_sleepers caller.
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
