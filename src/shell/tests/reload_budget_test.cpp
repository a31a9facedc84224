#include <gtest/gtest.h>

#include "shell/reload_budget.h"

namespace qv::shell {
namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, GrantsAFewReloadsAMinuteThenWaitsForTheOldestToAge) {
  ReloadBudget budget(3, 60s);
  ReloadBudget::Clock::time_point t{};
  EXPECT_TRUE(budget.take(t));
  EXPECT_TRUE(budget.take(t + 1s));
  EXPECT_TRUE(budget.take(t + 2s));
  EXPECT_FALSE(budget.take(t + 3s));
  EXPECT_FALSE(budget.take(t + 59s));  // refusals do not count
  EXPECT_TRUE(budget.take(t + 60s));   // the first one aged out
  EXPECT_FALSE(budget.take(t + 60s));
}

}  // namespace
}  // namespace qv::shell
