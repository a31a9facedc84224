/*
 * Pins the exact mismatch texts of the JSON readers and of the variant and field helpers. error_of
 * parses a literal, reads it as T, and returns either "ok" or the error text.
 */
#include "command/json_read.h"

#include <gtest/gtest.h>

namespace qv::command {
namespace {

template <class T>
std::string error_of(const char* json) {
  auto r = read_json<T>(Json::parse(json));
  return r.ok() ? "ok" : r.error();
}

// Boundaries are checked on both sides. 4294967295 passes u32 while 4294967296 fails, and
// -2147483648 passes i32 while the value one lower fails.
TEST(JsonRead, MismatchTexts) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {error_of<uint32_t>("1.5"), "invalid type: floating point `1.5`, expected u32"},
      {error_of<uint32_t>("-1"), "invalid value: integer `-1`, expected u32"},
      {error_of<uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32"},
      {error_of<uint32_t>("4294967295"), "ok"},
      {error_of<int32_t>("-2147483649"), "invalid value: integer `-2147483649`, expected i32"},
      {error_of<int32_t>("-2147483648"), "ok"},
      {error_of<int32_t>("\"5\""), "invalid type: string \"5\", expected i32"},
      {error_of<bool>("1"), "invalid type: integer `1`, expected a boolean"},
      {error_of<std::string>("null"), "invalid type: null, expected a string"},
      {error_of<Uuid>("\"nope\""), "invalid value: string \"nope\", expected a formatted UUID string"},
      {error_of<Uuid>("7"), "invalid type: integer `7`, expected a formatted UUID string"},
      {error_of<std::vector<uint8_t>>("[1,256]"), "invalid value: integer `256`, expected u8"},
      {error_of<std::vector<uint8_t>>("{}"), "invalid type: map, expected a sequence"},
      {error_of<float>("true"), "invalid type: boolean `true`, expected f32"},
      {error_of<double>("[]"), "invalid type: sequence, expected f64"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// A RecordReader built on an array reports the struct name at once. On an object without x, field
// sets the missing-field text and leaves x at 0.
TEST(JsonRead, VariantAndFieldTexts) {
  EXPECT_EQ(unknown_variant("Foo", {"a", "b"}), "unknown variant `Foo`, expected one of `a`, `b`");
  EXPECT_EQ(unknown_variant("Foo", {"a"}), "unknown variant `Foo`, expected `a`");
  const Json not_object = Json::parse("[1]");
  RecordReader r(not_object, "PixelRect");
  EXPECT_EQ(r.error(), "invalid type: sequence, expected struct PixelRect");
  uint32_t x = 0;
  const Json partial = Json::parse(R"({"y": 2})");
  RecordReader ok(partial, "PixelRect");
  ok.field("x", x);
  EXPECT_EQ(ok.error(), "missing field `x`");
}

}  // namespace
}  // namespace qv::command
