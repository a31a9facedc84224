/*
 * Checks that read_imgbb_response accepts a body only when it holds exactly one JSON object with a
 * boolean success and a data object whose url and delete_url are strings, each of those keys
 * appearing once. Surrounding whitespace, key order and success=false do not stop a read. The
 * texts come back unchanged, and very deep nesting is refused rather than parsed.
 */
#include "upload/imgbb_reply.h"

#include <gtest/gtest.h>

namespace qv::upload {
namespace {

// Only readability is checked here, not the values read; unlisted keys may repeat and hold any
// JSON, while a repeated listed key, a wrong type, a null, a missing key or any trailing text
// makes the body unreadable.
TEST(ImgbbReply, ReadsOnlyAWellFormedReply) {
  struct Case {
    const char* body;
    bool readable;
  } cases[] = {
      {R"({"success": true, "data": {"url": "u", "delete_url": "d"}, "status": 200})", true},
      {" \n{\"data\": {\"delete_url\": \"d\", \"url\": \"u\", \"id\": 7}, \"success\": false}\r\n", true},
      // Unlisted keys are skipped whatever they hold, twice included.
      {R"({"success": true, "x": 1, "x": [1, {"url": 2}], "data": {"url": "u", "delete_url": "d", "image": {"url": 1, "url": 2}}})", true},
      {R"({"success": true, "success": true, "data": {"url": "u", "delete_url": "d"}})", false},
      {R"({"success": true, "data": {"url": "u", "url": "v", "delete_url": "d"}})", false},
      {R"({"success": true, "data": {"url": "u", "delete_url": "d"}, "data": {"url": "u", "delete_url": "d"}})", false},
      {R"({"success": "true", "data": {"url": "u", "delete_url": "d"}})", false},
      {R"({"success": 1, "data": {"url": "u", "delete_url": "d"}})", false},
      {R"({"success": true, "data": null})", false},
      {R"({"success": true, "data": {"url": null, "delete_url": "d"}})", false},
      {R"({"success": true, "data": {"url": "u"}})", false},
      {R"({"data": {"url": "u", "delete_url": "d"}})", false},
      {R"({"success": true, "data": {"url": "u", "delete_url": "d"}} x)", false},
      {R"({"success": true, "data": {"url": "u", "delete_url": "d"}}{})", false},
      {"<html><body>502</body></html>", false},
      {"", false},
      {"[]", false},
  };
  // Streaming the body into the failure message lets a failing case name itself.
  for (const auto& c : cases) EXPECT_EQ(read_imgbb_response(c.body).has_value(), c.readable) << c.body;
}

TEST(ImgbbReply, TakesTheTextsAsTheyAre) {
  // An empty delete_url still reads, so judging emptiness is left to callers.
  auto r = read_imgbb_response(R"({"success": true, "data": {"url": "not a url \u00e9", "delete_url": ""}})");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->success);
  EXPECT_EQ(r->data.url, "not a url \xc3\xa9");
  EXPECT_EQ(r->data.delete_url, "");
}

// The valid keys come first, so the refusal can come only from the 100000 levels of arrays under
// the unlisted key x; returning empty shows the reader stops at a depth instead of descending once
// per level.
TEST(ImgbbReply, DeepNestingIsRefusedNotRecursedInto) {
  std::string deep = R"({"success": true, "data": {"url": "u", "delete_url": "d"}, "x": )" + std::string(100000, '[') +
                     std::string(100000, ']') + "}";
  EXPECT_FALSE(read_imgbb_response(deep));
}

}  // namespace
}  // namespace qv::upload
