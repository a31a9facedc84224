/*
 * Checks that a guard released while unwinding poisons the mutex, and that the mutex still locks
 * afterwards, reporting the poisoned state. A guard taken and released inside another exception's
 * unwinding leaves it unpoisoned.
 */
#include "base/poisonable_mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

TEST(PoisonableMutex, HolderThatUnwindsPoisonsAndTheMutexStaysUsable) {
  PoisonableMutex mutex;
  { auto guard = mutex.lock(); }
  EXPECT_FALSE(mutex.poisoned());

  try {
    auto guard = mutex.lock();
    throw std::runtime_error("fault while holding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(mutex.poisoned());

  auto guard = mutex.lock();
  EXPECT_TRUE(guard.was_poisoned());
}

TEST(PoisonableMutex, LockTakenWhileAnotherExceptionUnwindsIsNotPoisoned) {
  PoisonableMutex mutex;
  struct LocksInDestructor {
    PoisonableMutex& m;
    // At construction, std::uncaught_exceptions already counts the in-flight exception, so the
    // count does not rise by the time of unlock.
    ~LocksInDestructor() { auto guard = m.lock(); }
  };
  try {
    LocksInDestructor locker{mutex};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.poisoned());
}

}  // namespace
}  // namespace qv
