#include "base/clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ManualClock, SleepAdvancesTimeWithoutWaiting) {
  ManualClock clock;
  auto start = clock.now();
  auto wall = clock.system_now();
  for (int i = 0; i < 6000; ++i) clock.sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(clock.now() - start, std::chrono::seconds(30));
  EXPECT_EQ(clock.system_now() - wall, std::chrono::seconds(30));
}

}  // namespace
}  // namespace qv
