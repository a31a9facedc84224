#include <gtest/gtest.h>

#include "updater/version_order.h"

namespace qv::updater {
namespace {

TEST(VersionOrder, RanksBySemanticVersion) {
  struct Case {
    const char* offered;
    const char* current;
    bool newer;
  };
  const Case cases[] = {
      {"1.26.10", "1.26.2", true},   // numbers, not text
      {"1.27.0", "1.26.2", true},
      {"2.0.0", "1.99.99", true},
      {"v1.26.3", "1.26.2", true},
      {"1.26.2", "1.26.2", false},
      {"1.26.1", "1.26.2", false},
      {"1.26.2+build.7", "1.26.2", false},  // build metadata does not rank
      {"1.27.0-beta.1", "1.26.2", true},
      {"1.26.2-rc.1", "1.26.2", false},     // a pre-release ranks below its release
      {"1.27.0", "1.27.0-rc.1", true},
      {"1.27.0-rc.2", "1.27.0-rc.1", true},
      {"1.27.0-rc.10", "1.27.0-rc.2", true},
      {"1.27.0-rc", "1.27.0-beta", true},
      {"1.27.0-alpha.beta", "1.27.0-alpha.1", true},  // text ranks above numbers
      {"1.27.0-alpha.1", "1.27.0-alpha", true},       // more identifiers rank higher
      {"1.27", "1.26.2", false},                      // not a version
      {"1.27.0.1", "1.26.2", false},
      {"01.27.0", "1.26.2", false},
      {"1.27.0-", "1.26.2", false},
      {"1.27.0-rc.01", "1.26.2", false},
      {"", "1.26.2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_newer(c.offered, c.current), c.newer) << c.offered << " vs " << c.current;
}

}  // namespace
}  // namespace qv::updater
