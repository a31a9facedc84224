/*
 * Checks that parse accepts the hyphenated, upper-case, simple, braced and URN forms, and that str
 * always writes lower-case hyphenated text. Also checks that wrong lengths, misplaced separators,
 * non-hex digits, a lone brace and leading space are refused. Finally checks that random gives
 * distinct version 4 ids that round-trip through text.
 */
#include "base/uuid.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Uuid, ReadsEveryStandardFormAndWritesLowerHyphenated) {
  const std::string canonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  for (const char* form : {"67e55044-10b1-426f-9247-bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
                           "67e5504410b1426f9247bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
                           "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
                           "URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    auto id = Uuid::parse(form);
    ASSERT_TRUE(id) << form;
    EXPECT_EQ(id->str(), canonical) << form;
  }
}

TEST(Uuid, RefusesMalformedText) {
  for (const char* bad : {"", "nope", "67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044-10b1-426f-9247-bb680e5fe0c8a",
                          "67e55044x10b1-426f-9247-bb680e5fe0c8", "67e55044-10b1-426f-9247-bb680e5fe0cg",
                          "{67e55044-10b1-426f-9247-bb680e5fe0c8", " 67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
  }
}

TEST(Uuid, RandomIsVersionFourAndDistinct) {
  auto a = Uuid::random();
  auto b = Uuid::random();
  EXPECT_NE(a, b);
  // Index 14 is the first digit of the third group, which holds the version nibble.
  EXPECT_EQ(a.str()[14], '4');
  EXPECT_EQ(Uuid::parse(a.str()), a);
}

}  // namespace
}  // namespace qv
