// Page messages are outside input: nesting and size are bounded before a
// document is built, and what passes decodes as before.
#include <gtest/gtest.h>

#include <string>

#include "shell/bridge_payload.h"

namespace qv::shell {
namespace {

std::string nested(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

TEST(BridgePayload, RefusesNestingPastTheLimitWithoutBuildingIt) {
  EXPECT_TRUE(decode_bridge_json(nested(128)).ok());
  auto deep = decode_bridge_json(nested(129));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error(), "Message nested deeper than 128 levels");
  // The page message that used to end the process.
  auto flood = decode_bridge_json(nested(200000));
  ASSERT_FALSE(flood.ok());
  EXPECT_EQ(flood.error(), deep.error());
  // Objects count as levels too, and unbalanced text is refused for depth first.
  std::string objects;
  for (int i = 0; i < 129; ++i) objects += "{\"a\":";
  EXPECT_FALSE(decode_bridge_json(objects).ok());
  EXPECT_FALSE(decode_invoke_args(nested(129)).ok());
  EXPECT_FALSE(decode_raw_bytes(nested(129)).ok());
}

TEST(BridgePayload, RefusesTextPastTheSizeCap) {
  BridgeLimits limits;
  limits.max_bytes = 16;
  EXPECT_TRUE(decode_bridge_json("\"0123456789abcd\"", limits).ok());  // exactly 16 bytes
  auto big = decode_bridge_json("\"0123456789abcde\"", limits);
  ASSERT_FALSE(big.ok());
  // "exceeds maximum" is what the pages recognise as a too large image.
  EXPECT_EQ(big.error(), "Message of 17 bytes exceeds maximum allowed (16 bytes)");
  EXPECT_GE(BridgeLimits{}.max_bytes, std::size_t(200) << 20);  // a 50 MiB save as numbers
}

TEST(BridgePayload, DecodesWhatPassesAsBefore) {
  struct Case {
    const char* text;
    Json payload;
    Json args;
  };
  const Case cases[] = {
      {R"({"b":1,"a":[true,null,"h\u00e9"]})", Json::parse(R"({"b":1,"a":[true,null,"hé"]})"),
       Json::parse(R"({"b":1,"a":[true,null,"hé"]})")},
      {"", nullptr, Json::object()},
      {"{not json", nullptr, Json::object()},
      {"null", nullptr, Json::object()},
      {"5", 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(*decode_bridge_json(c.text), c.payload);
    EXPECT_EQ(*decode_invoke_args(c.text), c.args);
  }
  // Key order survives: coded errors and records keep their field order.
  EXPECT_EQ(decode_bridge_json(R"({"z":1,"a":2})")->dump(), R"({"z":1,"a":2})");
  EXPECT_EQ(*decode_raw_bytes("[0,255,256,-1,\"x\",1.5]"), (std::vector<uint8_t>{0, 255, 0, 0, 0, 0}));
  EXPECT_TRUE(decode_raw_bytes("{}")->empty());
}

// Byte views the page sent apart: back in place as arrays of numbers for a
// reader of the tree, taken whole by one that reads bytes; a marker that names
// no array, or text that only looks like one, stays what it was.
Request with_apart(const std::string& args, std::vector<std::vector<uint8_t>> arrays, bool deferred = false) {
  Request r;
  if (deferred) r.args_text = std::make_shared<const std::string>(args);
  else r.args = *decode_invoke_args(args);
  r.byte_args = std::make_shared<ByteArgs>(ByteArgs{"bytes:k:", std::move(arrays)});
  return r;
}

TEST(BridgePayload, ByteArraysSentApartGoBackInPlace) {
  const std::string args =
      R"({"png":"bytes:k:1","deep":[{"a":"bytes:k:0"}],"text":"bytes:k:2","near":"bytes:k:0x","same":"bytes:k:"})";
  const Json expected = Json::parse(
      R"({"png":[7,8,9],"deep":[{"a":[0,255]}],"text":"bytes:k:2","near":"bytes:k:0x","same":"bytes:k:"})");
  for (bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "deferred" : "decoded");
    auto r = with_apart(args, {{0, 255}, {7, 8, 9}}, deferred);
    ASSERT_TRUE(restore_byte_args(r).ok());
    EXPECT_EQ(r.args, expected);
    EXPECT_FALSE(r.byte_args);
    EXPECT_FALSE(r.args_text);

    auto taken = with_apart(args, {{0, 255}, {7, 8, 9}}, deferred);
    auto png = take_byte_arg(taken, "png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(**png, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_FALSE(taken.args.contains("png"));
    EXPECT_EQ(taken.args["deep"], expected["deep"]);
    EXPECT_FALSE(taken.byte_args);
    for (const char* key : {"text", "absent"}) {
      auto other = with_apart(args, {{0, 255}, {7, 8, 9}}, deferred);
      EXPECT_FALSE(take_byte_arg(other, key)->has_value()) << key;
      EXPECT_EQ(other.args["png"], expected["png"]) << key;
    }
  }
  Request plain;
  plain.args = Json::parse(R"({"png":"bytes:k:0"})");
  EXPECT_FALSE(take_byte_arg(plain, "png")->has_value());
  ASSERT_TRUE(restore_byte_args(plain).ok());
  EXPECT_EQ(plain.args, Json::parse(R"({"png":"bytes:k:0"})"));

  auto deep = with_apart(R"({"a":)" + nested(200) + "}", {{1}}, true);
  EXPECT_EQ(restore_byte_args(deep).error(), "Message nested deeper than 128 levels");
}

}  // namespace
}  // namespace qv::shell
