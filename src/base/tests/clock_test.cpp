/*
 * Checks that a default ManualClock advances both clocks by each sleep without real waiting. Also
 * checks that in WaitForAdvance mode a sleeper stays blocked until advances reach its wake time.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qv {
namespace {

TEST(ManualClock, SleepAdvancesTimeWithoutWaiting) {
  ManualClock clock;
  auto start = clock.now();
  auto wall = clock.system_now();
  // 6000 sleeps of 5 ms give 30 s on both clocks.
  for (int i = 0; i < 6000; ++i) clock.sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(clock.now() - start, std::chrono::seconds(30));
  EXPECT_EQ(clock.system_now() - wall, std::chrono::seconds(30));
}


TEST(ManualClock, WaitForAdvanceHoldsSleepersUntilTimePassesTheirWakeUp) {
  ManualClock clock(ManualClock::SleepMode::WaitForAdvance);
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.sleep_for(std::chrono::milliseconds(5));
    woke = true;
  });
  // Waits until the sleeper has registered its wake time, so the advances below come after it.
  clock.wait_for_sleepers(1);
  // 4 ms leaves the sleeper 1 ms short, so it still counts and has not woken.
  clock.advance(std::chrono::milliseconds(4));
  EXPECT_EQ(clock.sleepers(), 1u);
  EXPECT_FALSE(woke);
  clock.advance(std::chrono::milliseconds(1));
  sleeper.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(clock.sleepers(), 0u);
}

}  // namespace
}  // namespace qv
