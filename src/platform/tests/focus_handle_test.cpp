/*
 * Checks focus-handle text both ways: parsing takes only a hex number of at most 64 bits after the
 * exact, case-sensitive prefix, and formatting writes lower case without padding that parses back.
 */
#include <gtest/gtest.h>

#include "platform/focus.h"

namespace qv::platform {
namespace {

TEST(FocusHandle, ParsesOnlyPlainHexAfterThePrefix) {
  struct Case {
    const char* text;
    std::optional<uint64_t> handle;
  } cases[] = {
      {"windows:1a2b", 0x1a2b},
      {"  windows:1A2B\n", 0x1a2b},
      {"windows:+ff", 0xff},
      {"windows:ffffffffffffffff", UINT64_MAX},
      {"windows:10000000000000000", std::nullopt},
      {"windows:0x1a2b", std::nullopt},
      {"windows:-5", std::nullopt},
      {"windows:", std::nullopt},
      {"windows:+", std::nullopt},
      {"windows:1a 2b", std::nullopt},
      {"Windows:1a2b", std::nullopt},
      {"main", std::nullopt},
  };
  // Surrounding whitespace and a leading plus are accepted; a 0x, a minus, an inner space or an
  // empty number are not.
  for (const auto& c : cases) EXPECT_EQ(parse_focus_handle(c.text), c.handle) << c.text;
}

TEST(FocusHandle, FormatsLowerCaseWithoutPadding) {
  EXPECT_EQ(format_focus_handle(0x1A2B), "windows:1a2b");
  EXPECT_EQ(parse_focus_handle(format_focus_handle(0x3e00007)), 0x3e00007u);
}

}  // namespace
}  // namespace qv::platform
