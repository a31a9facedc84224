/*
 * Checks that pulling a byte array straight out of the raw argument text gives the same bytes,
 * error and remaining arguments as decoding the whole text and reading it through Args.
 * take_byte_array runs on the request first and consumes args_text. read_byte_array then reads the
 * taken result through an Args built afterwards. Arguments that are already decoded, bytes
 * payloads, and arrays sent apart in byte_args are covered too.
 */
#include "command/byte_array_args.h"

#include <gtest/gtest.h>

#include "shell/bridge_payload.h"

namespace qv::command {
namespace {

constexpr const char* kCommand = "install_finalized_png";

// What the tree reader makes of the text: the answer the stream must match.
struct Read {
  std::optional<std::vector<uint8_t>> bytes;
  std::string error;
  Json other;
  bool operator==(const Read&) const = default;
};

// Decodes the full text with the bridge decoder, then reads png and other as any command would.
Read through_tree(const std::string& text) {
  shell::Request r;
  r.command = kCommand;
  r.args = *shell::decode_invoke_args(text);
  Args args(r);
  auto png = args.get<std::vector<uint8_t>>("png");
  auto other = args.get<Json>("other");
  return {png.ok() ? std::optional(*png) : std::nullopt, png.ok() ? "" : png.error(), other.ok() ? *other : Json()};
}

// The test also checks that the request no longer holds args_text after take_byte_array.
Read through_stream(const std::string& text) {
  shell::Request r;
  r.command = kCommand;
  r.args_text = std::make_shared<const std::string>(text);
  auto taken = take_byte_array(r, "png");
  EXPECT_TRUE(taken.ok());
  EXPECT_FALSE(r.args_text);
  Args args(r);
  auto png = read_byte_array(args, "png", *taken);
  auto other = args.get<Json>("other");
  return {png.ok() ? std::optional(*png) : std::nullopt, png.ok() ? "" : png.error(), other.ok() ? *other : Json()};
}

// Cases cover valid bytes, out-of-range, negative, float, nested, object and string elements, a
// string or object in place of the array, null, a missing key, duplicate keys in both orders,
// truncated text, a top-level array and empty text.
TEST(ByteArrayArgs, TheStreamReadsWhatTheTreeReads) {
  const std::string cases[] = {
      R"({"other":"x","png":[0,1,255]})",
      R"({"png":[],"other":{"crop":{"x":[1,2]},"n":null}})",
      R"({"png":[1,256,2],"other":1})",
      R"({"png":[1,-1]})",
      R"({"png":[1.5]})",
      R"({"png":[1,[2]],"other":[[]]})",
      R"({"png":[{"a":1}]})",
      R"({"png":["1"]})",
      R"({"png":"AAEC","other":true})",
      R"({"png":{"0":1}})",
      R"({"png":null})",
      R"({"other":[1,2]})",
      R"({"png":[1],"png":"again"})",
      R"({"png":"first","png":[7]})",
      R"({"png":[1,2)",
      R"([1,2,3])",
      "",
  };
  for (const auto& text : cases) EXPECT_EQ(through_stream(text), through_tree(text)) << text;
}

// Deep nesting elsewhere in the text still fails with the decoder's own depth message, even though
// only png is wanted.
TEST(ByteArrayArgs, RefusesWhatTheDecoderRefuses) {
  shell::Request r;
  r.args_text = std::make_shared<const std::string>(R"({"png":[1],"other":)" + std::string(200, '[') +
                                                    std::string(200, ']') + "}");
  EXPECT_EQ(take_byte_array(r, "png").error(), "Message nested deeper than 128 levels");
}

// With args already decoded, or with a raw payload, take_byte_array still succeeds.
// read_byte_array then gives the same result a plain Args read gives.
TEST(ByteArrayArgs, DecodedArgumentsAndBytesPayloadsAreLeftToTheTree) {
  shell::Request r;
  r.command = kCommand;
  r.args = Json::parse(R"({"png":[4,5]})");
  auto taken = take_byte_array(r, "png");
  ASSERT_TRUE(taken.ok());
  EXPECT_EQ(*read_byte_array(Args(r), "png", *taken), (std::vector<uint8_t>{4, 5}));

  shell::Request raw;
  raw.command = kCommand;
  raw.raw = std::vector<uint8_t>{1};
  raw.args_text = std::make_shared<const std::string>("[1]");
  auto none = take_byte_array(raw, "png");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(read_byte_array(Args(raw), "png", *none).error(), Args(raw).get<std::vector<uint8_t>>("png").error());
}

// A png value naming a slot under the byte_args prefix is replaced by that slot's bytes. The other
// argument is rewritten in place to the array [9].
TEST(ByteArrayArgs, AnArraySentApartIsTakenAsItCame) {
  shell::Request r;
  r.command = kCommand;
  r.args = Json::parse(R"({"png":"bytes:k:0","other":"bytes:k:1"})");
  r.byte_args = std::make_shared<shell::ByteArgs>(shell::ByteArgs{"bytes:k:", {{1, 2, 3}, {9}}});
  auto taken = take_byte_array(r, "png");
  ASSERT_TRUE(taken.ok());
  EXPECT_EQ(*read_byte_array(Args(r), "png", *taken), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(r.args["other"], Json::parse("[9]"));
}

}  // namespace
}  // namespace qv::command
