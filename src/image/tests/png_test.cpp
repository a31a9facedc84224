/*
 * Checks encode_png by reading its output directly. The test walks the chunks and inflates the
 * IDAT data with zlib to check the header fields, the zlib level bits, each row's filter byte and
 * every filtered byte, then decodes the file back. It also covers encoding rows taken from
 * separate buffers, and the inputs that must be refused.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "image/png.h"

namespace qv::image {
namespace {

// Each channel comes from the pixel's coordinates, truncated to a byte, so neighbours differ and
// the Sub and Up filters produce bytes other than the originals.
RgbaImage pattern(uint32_t w, uint32_t h) {
  RgbaImage img(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = img.row(y) + x * 4;
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = uint8_t(x ^ y);
      p[3] = uint8_t(255 - x);
    }
  return img;
}

// Reads a big-endian 32-bit value.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

struct Chunks {
  std::vector<uint8_t> ihdr;
  std::vector<uint8_t> idat;
  std::vector<std::string> names;
};

// Chunks start after the 8-byte signature, and each one is a 4-byte length, a 4-byte type, its
// data and a 4-byte CRC, hence the step of 12 + len. IDAT data is concatenated because the stream
// may span several chunks. CRCs are not checked.
Chunks chunks(const std::vector<uint8_t>& png) {
  Chunks c;
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t len = be32(&png[at]);
    std::string name(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const uint8_t* data = &png[at + 8];
    c.names.push_back(name);
    if (name == "IHDR") c.ihdr.assign(data, data + len);
    if (name == "IDAT") c.idat.insert(c.idat.end(), data, data + len);
    at += 12 + len;
  }
  return c;
}

// The zlib stream of the IDAT chunks, inflated; empty when it is not one
// stream of exactly `size` bytes.
std::vector<uint8_t> inflated(const std::vector<uint8_t>& idat, size_t size) {
  std::vector<uint8_t> raw(size);
  uLongf raw_len = raw.size();
  // raw_len becomes the length actually inflated. A stream longer than size does not fit the
  // buffer and fails, and a shorter one fails the length comparison.
  if (uncompress(raw.data(), &raw_len, idat.data(), idat.size()) != Z_OK || raw_len != size) return {};
  return raw;
}

// The filtered byte `i` of row `y` as the encoder must have written it.
uint8_t filtered(PngRowFilter filter, const RgbaImage& img, uint32_t y, size_t i) {
  const uint8_t* row = img.row(y);
  // Sub subtracts the same channel of the pixel to the left, 4 bytes back, counting 0 for the
  // first pixel. The difference wraps mod 256.
  if (filter == PngRowFilter::Sub) return uint8_t(row[i] - (i >= 4 ? row[i - 4] : 0));
  // Up subtracts the byte directly above it, counting 0 for the first row.
  if (filter == PngRowFilter::Up) return uint8_t(row[i] - (y ? img.row(y - 1)[i] : 0));
  // Any other filter, None included, leaves the byte unchanged.
  return row[i];
}

TEST(Png, DefaultsToTheUpFilterAtTheFastestLevelInTruecolourAlpha) {
  RgbaImage img = pattern(301, 7);
  auto png = encode_png(img);
  ASSERT_TRUE(png.ok()) << png.error();
  Chunks c = chunks(*png);
  ASSERT_EQ(c.ihdr.size(), 13u);
  EXPECT_EQ(be32(&c.ihdr[0]), 301u);
  EXPECT_EQ(be32(&c.ihdr[4]), 7u);
  EXPECT_EQ(c.ihdr[8], 8);   // bit depth
  EXPECT_EQ(c.ihdr[9], 6);   // truecolour with alpha
  EXPECT_EQ(c.ihdr[12], 0);  // no interlace
  EXPECT_EQ(c.names.back(), "IEND");
  for (const auto& name : c.names) {
    EXPECT_NE(name, "iCCP");
    EXPECT_NE(name, "eXIf");
  }
  // zlib header: FLEVEL 0 is the "fastest" compression.
  ASSERT_GE(c.idat.size(), 2u);
  // FLEVEL is the top two bits of the second zlib header byte.
  EXPECT_EQ(c.idat[1] >> 6, 0);
  // The inflated size is 7 rows, each of 1 filter byte plus 301*4 pixel bytes: 7*1205 = 8435
  // bytes.
  std::vector<uint8_t> raw = inflated(c.idat, 7 * (1 + 301 * 4));
  ASSERT_FALSE(raw.empty());
  // Filter type 2 is Up.
  for (uint32_t y = 0; y < 7; ++y) EXPECT_EQ(raw[y * (1 + 301 * 4)], 2) << "row " << y;
}

TEST(Png, EveryFilterAndLevelIsOneStreamOfFilteredRowsThatDecodesBack) {
  // type is the filter byte every row must carry. level_class is the FLEVEL expected for the
  // level: 1 gives 0, 6 gives 2 and 9 gives 3.
  struct Case {
    PngOptions options;
    uint8_t type, level_class;
  };
  // Tall images are compressed in strips: the strips must still be one
  // stream, and the Up filter of a strip's first row reads the row above it.
  for (auto [options, type, level_class] : {Case{{PngRowFilter::None, 1}, 0, 0}, Case{{PngRowFilter::Sub, 6}, 1, 2},
                                            Case{{PngRowFilter::Up, 1}, 2, 0}, Case{{PngRowFilter::Up, 9}, 2, 3}})
    for (auto [w, h] : {std::pair{301u, 7u}, {64u, 1000u}, {1u, 1u}, {3u, 513u}}) {
      SCOPED_TRACE(testing::Message() << "filter " << int(type) << " level " << options.level << " " << w << "x" << h);
      RgbaImage img = pattern(w, h);
      auto png = encode_png(img, options);
      ASSERT_TRUE(png.ok()) << png.error();
      Chunks c = chunks(*png);
      ASSERT_GE(c.idat.size(), 2u);
      // 0x78 is the CMF byte for deflate with a 32 KiB window.
      EXPECT_EQ(c.idat[0], 0x78);
      EXPECT_EQ(c.idat[1] >> 6, level_class);
      // The FCHECK bits make CMF*256+FLG a multiple of 31.
      EXPECT_EQ((c.idat[0] << 8 | c.idat[1]) % 31, 0);  // the header's check bits

      size_t line = 1 + size_t(w) * 4;
      std::vector<uint8_t> raw = inflated(c.idat, h * line);
      ASSERT_EQ(raw.size(), h * line);
      for (uint32_t y = 0; y < h; ++y) {
        ASSERT_EQ(raw[y * line], type) << "row " << y;
        for (size_t i = 0; i < size_t(w) * 4; ++i)
          ASSERT_EQ(raw[y * line + 1 + i], filtered(options.filter, img, y, i)) << y << "/" << i;
      }
      auto back = decode_png(*png);
      ASSERT_TRUE(back.ok()) << back.error();
      EXPECT_EQ(back->width, w);
      EXPECT_EQ(back->height, h);
      EXPECT_EQ(back->pixels, img.pixels);
    }
  // Level 10 is out of range, so encoding is refused.
  EXPECT_FALSE(encode_png(pattern(2, 2), {PngRowFilter::Sub, 10}).ok());
}

TEST(Png, RowsFromSeparateBuffersEncodeAsTheImageTheyMake) {
  // Rows of two images, out of order and one repeated, across several strips.
  RgbaImage a = pattern(70, 300), b = pattern(90, 200);
  RgbaImage joined(70, 500);
  RgbaRows rows{70, {}};
  for (uint32_t y = 0; y < 500; ++y) {
    // Every third row comes from b, read bottom up, and only b's first 70 pixels are copied. Row 7
    // repeats a's row 0, and the remaining rows come from a.
    const uint8_t* row = y % 3 == 0 ? b.row(199 - y % 200) : y == 7 ? a.row(0) : a.row(y % 300);
    std::memcpy(joined.row(y), row, 70 * 4);
    rows.rows.push_back(row);
  }
  auto from_rows = encode_png(rows, {PngRowFilter::Sub, 6});
  ASSERT_TRUE(from_rows.ok()) << from_rows.error();
  // Encoding the gathered rows must give the same bytes as encoding the joined image.
  EXPECT_EQ(*from_rows, *encode_png(joined, {PngRowFilter::Sub, 6}));
  // An empty row list is refused.
  EXPECT_FALSE(encode_png(RgbaRows{70, {}}).ok());
}

TEST(Png, RefusesImagesItCannotEncodeOrDecode) {
  RgbaImage short_buffer(4, 4);
  // The buffer is shorter than 4*4*4 bytes, so encoding must fail.
  short_buffer.pixels.resize(10);
  EXPECT_FALSE(encode_png(short_buffer).ok());

  // A zero width must fail with a non-empty message.
  auto zero = encode_png(RgbaImage(0, 5));
  ASSERT_FALSE(zero.ok());
  EXPECT_FALSE(zero.error().empty());

  std::vector<uint8_t> garbage = {1, 2, 3, 4, 5};
  EXPECT_FALSE(decode_png(garbage).ok());
}

}  // namespace
}  // namespace qv::image
