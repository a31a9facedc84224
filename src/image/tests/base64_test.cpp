/*
 * Checks base64_encode and base64_decode against fixed vectors, on long inputs around the lengths
 * where encoding is split into parallel slices, and on malformed text that decoding must refuse.
 */
#include <gtest/gtest.h>

#include "image/base64.h"

namespace qv::image {
namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, MatchesTheStandardVectorsBothWays) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
  };
  // Each pair is checked both ways: encoding the plain bytes gives the text, and decoding the text
  // gives the bytes back.
  for (auto [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(bytes(plain)), encoded) << plain;
    auto back = base64_decode(encoded);
    ASSERT_TRUE(back) << encoded;
    EXPECT_EQ(*back, bytes(plain));
  }
}

// Long inputs are encoded in parallel slices: every length around a slice
// edge must still read as one stream, and the prefix must lead it.
TEST(Base64, LongInputsRoundTripWithAPrefix) {
  for (size_t size : {size_t(3) << 18, (size_t(3) << 20) + 2, size_t(3) << 22, (size_t(3) << 22) + 1,
                      (size_t(3) << 22) + 3 * 7 + 2, size_t(13'000'001)}) {
    std::vector<uint8_t> data(size);
    // The bytes vary along the buffer, so a slice joined in the wrong place or order would not
    // decode to the same data.
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 2654435761u >> 13);
    std::string text = base64_encode("data:x;base64,", data);
    ASSERT_TRUE(text.starts_with("data:x;base64,")) << size;
    // 14 is the length of the prefix, so only the base64 part after it is decoded.
    auto back = base64_decode(std::string_view(text).substr(14));
    ASSERT_TRUE(back) << size;
    EXPECT_EQ(*back, data) << size;
  }
}

TEST(Base64, RejectsTextThatIsNotPaddedStandardBase64) {
  // The cases cover missing or extra padding, a character outside the alphabet, text after
  // padding, and characters from the URL-safe alphabet.
  for (std::string_view bad : {"Zg", "Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "Zm-_"}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
}  // namespace qv::image
