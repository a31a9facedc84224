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

}  // namespace
}  // namespace qv::shell
