#pragma once
// A mutex that remembers when a holder left it by unwinding through an
// exception. C++ mutexes have no such state; code that must report a broken
// invariant (a "poisoned" lock) takes this one instead. A poisoned mutex still
// locks and unlocks as usual: callers decide what being poisoned means.

#include <atomic>
#include <exception>
#include <mutex>

namespace qv {

class PoisonableMutex {
 public:
  class Guard {
   public:
    explicit Guard(PoisonableMutex& m) : mutex_(&m), unwinding_(std::uncaught_exceptions()) {
      mutex_->mutex_.lock();
      was_poisoned_ = mutex_->poisoned();
    }
    Guard(Guard&& other) noexcept
        : mutex_(other.mutex_), unwinding_(other.unwinding_), was_poisoned_(other.was_poisoned_) {
      other.mutex_ = nullptr;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() { unlock(); }

    // True when the mutex was already poisoned as this guard took it.
    bool was_poisoned() const { return was_poisoned_; }
    bool owns_lock() const { return mutex_ != nullptr; }

    void unlock() {
      if (mutex_ == nullptr) return;
      // More exceptions in flight than at construction: the holder is unwinding.
      if (std::uncaught_exceptions() > unwinding_) mutex_->poisoned_.store(true);
      mutex_->mutex_.unlock();
      mutex_ = nullptr;
    }

   private:
    PoisonableMutex* mutex_;
    int unwinding_;
    bool was_poisoned_ = false;
  };

  PoisonableMutex() = default;
  PoisonableMutex(const PoisonableMutex&) = delete;
  PoisonableMutex& operator=(const PoisonableMutex&) = delete;

  [[nodiscard]] Guard lock() { return Guard(*this); }
  bool poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
};

}  // namespace qv
