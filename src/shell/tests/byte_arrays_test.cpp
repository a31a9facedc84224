#include "shell/byte_arrays.h"

#include <gtest/gtest.h>

namespace qv::shell {
namespace {

TEST(SplitByteArrays, TakesOutOnlyLongPlainByteArraysOutsideStrings) {
  struct Case {
    const char* json;
    std::vector<std::string> pieces;
    std::vector<std::vector<uint8_t>> arrays;
  };
  const Case cases[] = {
      {R"({"png":[0,9,10,99,100,255],"w":2})", {R"({"png":)", R"(,"w":2})"}, {{0, 9, 10, 99, 100, 255}}},
      {"[1,2,3]", {"", ""}, {{1, 2, 3}}},
      {R"([[1,2,3],"x",[4,5,6]])", {"[", R"(,"x",)", "]"}, {{1, 2, 3}, {4, 5, 6}}},
      // Too short, or not plain byte values: left as text.
      {R"({"a":[1,2]})", {R"({"a":[1,2]})"}, {}},
      {"[1,2,256]", {"[1,2,256]"}, {}},
      {"[1,2,01]", {"[1,2,01]"}, {}},
      {"[1,2,-3]", {"[1,2,-3]"}, {}},
      {"[1,2,3.5]", {"[1,2,3.5]"}, {}},
      {"[1, 2, 3]", {"[1, 2, 3]"}, {}},
      {"[1,2,3", {"[1,2,3"}, {}},
      {"[]", {"[]"}, {}},
      // Inside strings, escaped quotes included, nothing is an array.
      {R"({"s":"[1,2,3]","t":"\"[4,5,6]"})", {R"({"s":"[1,2,3]","t":"\"[4,5,6]"})"}, {}},
      {R"(["\\",[7,8,9]])", {R"(["\\",)", "]"}, {{7, 8, 9}}},
  };
  for (const auto& c : cases) {
    auto split = split_byte_arrays(c.json, 3);
    EXPECT_EQ(split.pieces, c.pieces) << c.json;
    EXPECT_EQ(split.arrays, c.arrays) << c.json;
    // Written back, the text is what it was.
    EXPECT_EQ(join_byte_arrays(split), c.json);
  }
}

}  // namespace
}  // namespace qv::shell
