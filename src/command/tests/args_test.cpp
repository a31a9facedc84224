/*
 * Tests that Args prefixes each failed read with the key and the command name. It also checks that
 * null and absent optionals read the same, that keyed reads fail on a bytes payload, and how the
 * caller window and unmanaged state are reported.
 */
#include "command/command.h"

#include <gtest/gtest.h>

namespace qv::command {
namespace {

shell::Request request(const char* command, const char* args) {
  shell::Request r;
  r.command = command;
  r.args = Json::parse(args);
  return r;
}

// Each read fails on its own with its own text: a float against i32, a negative against u32, and
// then a key that is absent.
TEST(Args, ReadsInOrderWithExactTexts) {
  auto r = request("capture_region", R"({"x": 1.5, "width": -3})");
  Args args(r);
  EXPECT_EQ(args.get<int32_t>("x").error(),
            "invalid args `x` for command `capture_region`: invalid type: floating point `1.5`, expected i32");
  EXPECT_EQ(args.get<uint32_t>("width").error(),
            "invalid args `width` for command `capture_region`: invalid value: integer `-3`, expected u32");
  EXPECT_EQ(args.get<uint32_t>("height").error(),
            "invalid args `height` for command `capture_region`: command capture_region missing required key height");
}

// A null value and a missing key both read as an empty optional. The unread extra key causes no
// error.
TEST(Args, NullAndMissingOptionalsAreAbsent) {
  auto r = request("copy_image_to_clipboard", R"({"requireAcknowledgedOwner": null, "extra": 1})");
  Args args(r);
  auto a = args.optional<bool>("requireAcknowledgedOwner");
  auto b = args.optional<std::string>("operationId");
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_FALSE(*a);
  EXPECT_FALSE(*b);
}

// A raw byte payload has no keys. A required read fails with the bytes-payload text, while an
// optional read still succeeds.
TEST(Args, BytesPayloadHasNoKeys) {
  shell::Request r;
  r.command = "save_file";
  r.raw = std::vector<uint8_t>{1, 2};
  Args args(r);
  EXPECT_EQ(args.get<std::string>("path").error(),
            "invalid args `path` for command `save_file`: command save_file expected a value for key path but the "
            "IPC call used a bytes payload");
  EXPECT_TRUE(args.optional<bool>("quality").ok());
}

// Without a window label the caller window is an error; with one it is returned as set. No state
// is managed here, so state<int> fails with the field and command named.
TEST(Args, CallerWindowAndMissingState) {
  auto r = request("take_screenshot_data", "{}");
  Args args(r);
  EXPECT_FALSE(args.caller_window().ok());
  r.window_label = "region-overlay-0";
  EXPECT_EQ(*Args(r).caller_window(), "region-overlay-0");
  EXPECT_EQ(Args(r).state<int>("state").error(),
            "state not managed for field `state` on command `take_screenshot_data`");
}

}  // namespace
}  // namespace qv::command
