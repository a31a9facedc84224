/*
 * Checks that with_huge_page_tunable appends glibc.malloc.hugetlb=1 to a colon-separated tunable
 * list, or returns nothing when the user already set that exact tunable to any value.
 */
#include "shell/web_process_tunables.h"

#include <gtest/gtest.h>

namespace qv::shell {
namespace {

TEST(WebProcessTunables, AddsHugePagesAndKeepsTheUsersSettings) {
  struct Case {
    std::string_view existing;
    std::optional<std::string> expected;
  };
  // An empty list yields the tunable alone, with no leading colon.
  const Case cases[] = {
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", std::nullopt},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
      // A longer name that starts the same is another tunable.
      {"glibc.malloc.hugetlbx=0", "glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_huge_page_tunable(c.existing), c.expected) << c.existing;
}

}  // namespace
}  // namespace qv::shell
