/*
 * Tests the PNG gatekeeping used before a payload is accepted, in four stages. inspect_png_header
 * reads only the signature and IHDR and turns them into size facts. png_raw_data_size computes the
 * filtered data length for plain and Adam7 layouts. within_memory_budget adds the payload, raw,
 * decoded and expanded sizes. decode_payload_png converts every accepted colour form into 8-bit
 * RGBA and refuses damaged data.
 */
#include <gtest/gtest.h>

#include "clipboard/png_check.h"
#include "clipboard/png_payload_decode.h"
#include "png_fixture.h"

namespace qv::clipboard {
namespace {

using testing::make_png;
using testing::png_header;

TEST(PngHeaderCheck, RefusesWhatIsNotASupportedHeader) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool passes;
  };
  // The valid header is 33 bytes; byte 11 is the low byte of the big-endian IHDR length, so 14
  // there breaks the required 13.
  auto valid = png_header(1, 1, 8, 6);
  std::vector<uint8_t> short_by_one(valid.begin(), valid.begin() + 32);
  auto bad_signature = valid;
  bad_signature[1] = 'Q';
  auto bad_length = valid;
  bad_length[11] = 14;
  const Case cases[] = {
      {"33 bytes of signature and IHDR", valid, true},
      {"32 bytes", short_by_one, false},
      {"signature", bad_signature, false},
      {"chunk length", bad_length, false},
      {"palette of depth 16", png_header(1, 1, 16, 3), false},
      {"truecolour of depth 4", png_header(1, 1, 4, 2), false},
      {"colour type 5", png_header(1, 1, 8, 5), false},
      {"colour type 1", png_header(1, 1, 8, 1), false},
      {"grey of depth 1", png_header(1, 1, 1, 0), true},
      {"interlace 2", png_header(1, 1, 8, 6, 0, 0, 2), false},
      {"compression 1", png_header(1, 1, 8, 6, 1), false},
      {"filter 1", png_header(1, 1, 8, 6, 0, 1), false},
      {"width 0", png_header(0, 1, 8, 6), false},
      {"height 0", png_header(1, 0, 8, 6), false},
      {"200,000,000 pixels", png_header(20000, 10000, 8, 6), false},
  };
  // Width 10000 by height 10000 (100,000,000 pixels) passes inspection in the next test, so the
  // pixel limit lies between that and the 200,000,000 refused here.
  for (const auto& c : cases) EXPECT_EQ(inspect_png_header(c.bytes).has_value(), c.passes) << c.what;
}

TEST(PngHeaderCheck, RawSizesFollowRowsAndInterlacePasses) {
  // The raw size is rows × (1 filter byte + row bytes). At 1×1 and depth 1 that is 1 × (1 + 1) =
  // 2. At 10000×10000 RGBA8 it is 10000 × (1 + 40000) = 400,010,000.
  EXPECT_EQ(png_raw_data_size(1, 1, 0, 1, false), 2u);
  EXPECT_EQ(png_raw_data_size(1, 1, 0, 1, true), 2u);
  EXPECT_EQ(png_raw_data_size(10000, 10000, 6, 8, false), 400010000u);
  // 3×3 RGBA8, Adam7: passes 1 (1×1), 4 (1×1), 5 (2×1), 6 (1×2), 7 (3×1); 2 and 3 are empty.
  EXPECT_EQ(png_raw_data_size(3, 3, 6, 8, true), 5u + 5 + 9 + 2 * 5 + 13);
  // A width and height of 2^32 − 1 each overflow the computation, which then returns no value
  // rather than a wrapped size.
  EXPECT_FALSE(png_raw_data_size(0xFFFFFFFFu, 0xFFFFFFFFu, 6, 16, false).has_value());
}

// With 8-bit grey, the facts give 2 decoded bytes and 4 expanded bytes per pixel. At 10000² the
// total is 100,010,000 + 200,000,000 + 400,000,000 = 700,010,000 plus 33 header bytes and stays
// within the budget. At 11000² the total of 847,011,000 does not.
TEST(PngHeaderCheck, MemoryBudgetCountsPayloadRawDecodedAndExpansion) {
  struct Case {
    uint32_t w, h;
    uint8_t colour_type;
    bool within;
  };
  const Case cases[] = {
      {10000, 10000, 6, false},  // R 400,010,000 + D 400,000,000
      {8000, 8000, 6, true},
      {11000, 11000, 0, false},  // R 121,011,000 + D 242,000,000 + E 484,000,000
      {10000, 10000, 0, true},
  };
  for (const auto& c : cases) {
    auto header = png_header(c.w, c.h, 8, c.colour_type);
    auto facts = inspect_png_header(header);
    ASSERT_TRUE(facts) << c.w;
    EXPECT_EQ(within_memory_budget(header.size(), *facts), c.within) << c.w << " type " << int(c.colour_type);
  }
  auto facts = inspect_png_header(png_header(10000, 10000, 8, 0));
  EXPECT_EQ(facts->raw_size, 100010000u);
  EXPECT_EQ(facts->decoded_size, 200000000u);
  EXPECT_EQ(facts->expanded_size, 400000000u);
}

// The cases show the rules. A 16-bit sample keeps its high byte, so 0xFF00 becomes 255. A 1-bit
// grey of 1 becomes 255. Grey is copied into R, G and B. A missing alpha becomes 255. Palette
// index 1 takes the red second entry that make_png writes.
TEST(PayloadDecode, EveryColourFormBecomesRgba8) {
  struct Case {
    const char* what;
    int colour_type, depth;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> rgba;
    bool interlaced = false;
  };
  const Case cases[] = {
      {"16-bit grey is opaque grey", 0, 16, {0x8000, 0xFFFF}, {0x80, 0x80, 0x80, 255, 255, 255, 255, 255}},
      {"1-bit grey", 0, 1, {0, 1}, {0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey with alpha", 4, 8, {10, 20, 30, 40}, {10, 10, 10, 20, 30, 30, 30, 40}},
      {"palette", 3, 1, {1, 0}, {255, 0, 0, 255, 0, 0, 0, 255}},
      {"truecolour gets alpha", 2, 8, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
      {"16-bit RGBA", 6, 16, {0x0100, 0x0200, 0x0300, 0xFF00, 0, 0, 0, 0}, {1, 2, 3, 255, 0, 0, 0, 0}},
      {"RGBA", 6, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"interlaced", 6, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
  };
  for (const auto& c : cases) {
    auto png = make_png(2, 1, c.colour_type, c.depth, c.samples, c.interlaced);
    auto image = decode_payload_png(png);
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->pixels, c.rgba) << c.what;
  }
}

TEST(PayloadDecode, RefusesBrokenDataBehindAGoodHeader) {
  auto png = make_png(2, 2, 6, 8, std::vector<uint16_t>(16, 7));
  auto truncated = png;
  // Dropping the last 20 bytes leaves a valid header with incomplete data after it, and decoding
  // must fail instead of returning a partial image.
  truncated.resize(png.size() - 20);
  EXPECT_FALSE(decode_payload_png(truncated));
  // A bare header with no image data behind it is refused as well.
  EXPECT_FALSE(decode_payload_png(png_header(4, 4, 8, 6)));
  EXPECT_TRUE(decode_payload_png(png));
}

}  // namespace
}  // namespace qv::clipboard
