// The fast reading of a PNG gives libpng's pixels where it takes a file, and
// leaves every other file, and every fault, to libpng's verdict and message.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "image/png.h"
#include "image/png_fast_decode.h"

namespace qv::image {
namespace {

// Appends v most significant byte first, the order in which PNG stores lengths and CRCs.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Writes one chunk as length, type, data and CRC. The CRC covers the type and data but not the
// length, and bad_crc flips its lowest bit so the checksum no longer matches.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data, bool bad_crc = false) {
  put32(png, uint32_t(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uint32_t crc = uint32_t(crc32(0, &png[start], uInt(png.size() - start)));
  put32(png, bad_crc ? crc ^ 1 : crc);
}

// The defaults give a 7×5 image at depth 8 in colour type 6 (RGBA), not interlaced, whose rows
// cycle through the five filter types.
struct Spec {
  uint32_t width = 7, height = 5;
  uint8_t depth = 8, colour = 6, interlace = 0;
  int filter = -1;           // every row's filter type; -1 cycles through 0 to 4
  long extra_raw = 0;        // bytes more (or fewer) of filtered rows than the image holds
  bool trailing_zlib = false;  // bytes after the compressed stream
  bool split_idat = false;
  std::vector<std::string> before_idat, after_idat;  // chunks with a few data bytes
  bool bad_crc = false;
};

// Builds a PNG from the spec with zlib. This lets a test make files the fast path should take and
// files it should leave to libpng, changing one property at a time.
std::vector<uint8_t> build(const Spec& s) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, s.width);
  put32(ihdr, s.height);
  ihdr.insert(ihdr.end(), {s.depth, s.colour, 0, 0, s.interlace});
  chunk(png, "IHDR", ihdr);
  for (const auto& c : s.before_idat) chunk(png, c.c_str(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Colour type 6 gives 4 channels and type 2 gives 3; every other type, palette included, is
  // sized as one channel.
  const unsigned channels = s.colour == 6 ? 4 : s.colour == 2 ? 3 : 1;
  // A filtered row is one filter-type byte plus its pixel bytes. For example, 7 RGBA pixels at
  // depth 8 give 7*4+1 = 29 bytes.
  const size_t row = size_t(s.width) * channels * (s.depth / 8) + 1;
  // extra_raw changes the total. With -3 the default image gets 29*5-3 = 142 bytes, so the last
  // row is cut short.
  std::vector<uint8_t> raw(size_t(long(row * s.height) + s.extra_raw));
  std::mt19937 rng(11);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(rng());
  // The first byte of every row, including a partial last row, is set to the filter type. With
  // filter -1, row y gets y % 5.
  for (size_t y = 0; y * row < raw.size(); ++y) raw[y * row] = uint8_t(s.filter < 0 ? y % 5 : s.filter);
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(size);
  compress(z.data(), &size, raw.data(), uLong(raw.size()));
  z.resize(size);
  // These three zero bytes follow a complete zlib stream, so the stream itself still inflates but
  // the data does not end with it.
  if (s.trailing_zlib) z.insert(z.end(), {0, 0, 0});
  if (s.split_idat) {
    const size_t half = z.size() / 2;
    // When the data is split, only the first IDAT gets the bad CRC.
    chunk(png, "IDAT", std::vector<uint8_t>(z.begin(), z.begin() + long(half)), s.bad_crc);
    chunk(png, "IDAT", std::vector<uint8_t>(z.begin() + long(half), z.end()));
  } else {
    chunk(png, "IDAT", z, s.bad_crc);
  }
  for (const auto& c : s.after_idat) chunk(png, c.c_str(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
  chunk(png, "IEND", {});
  return png;
}

// Sums up a decode as "error: message" or "WxH hash". Comparing these strings checks that
// decode_png gives libpng's verdict, its error text or its pixels.
std::string outcome(const Result<RgbaImage>& r) {
  if (!r.ok()) return "error: " + r.error();
  return std::to_string(r->width) + "x" + std::to_string(r->height) + " " +
         std::to_string(std::hash<std::string_view>{}(
             std::string_view(reinterpret_cast<const char*>(r->pixels.data()), r->pixels.size())));
}

TEST(PngFastDecode, TakesPlainTruecolourAndGivesLibpngsPixels) {
  struct Case {
    const char* name;
    Spec spec;
    bool fast;
  };
  // Returns a default Spec changed by one lambda, so each case differs from the default in a
  // single setting.
  auto with = [](auto change) {
    Spec s;
    change(s);
    return s;
  };
  // fast is whether decode_png_fast should accept the file. By these cases it takes 8-bit RGB or
  // RGBA, not interlaced, with known filters, exact data length, no trailing bytes, valid CRCs and
  // only chunks like pHYs and tIME besides the required ones.
  const Case cases[] = {
      {"RGBA, every filter", Spec{}, true},
      {"RGB, every filter", with([](Spec& s) { s.colour = 2; }), true},
      {"one pixel", with([](Spec& s) { s.width = s.height = 1; }), true},
      {"IDAT in two chunks", with([](Spec& s) { s.split_idat = true; }), true},
      {"time and pixel size", with([](Spec& s) { s.before_idat = {"pHYs"}, s.after_idat = {"tIME"}; }), true},
      {"gamma", with([](Spec& s) { s.before_idat = {"gAMA"}; }), false},
      {"text", with([](Spec& s) { s.after_idat = {"tEXt"}; }), false},
      {"palette", with([](Spec& s) { s.colour = 3; }), false},
      {"grey", with([](Spec& s) { s.colour = 0; }), false},
      {"16 bits", with([](Spec& s) { s.depth = 16; }), false},
      {"interlaced", with([](Spec& s) { s.interlace = 1; }), false},
      {"unknown filter", with([](Spec& s) { s.filter = 5; }), false},
      {"too little data", with([](Spec& s) { s.extra_raw = -3; }), false},
      {"too much data", with([](Spec& s) { s.extra_raw = 9; }), false},
      {"bytes after the stream", with([](Spec& s) { s.trailing_zlib = true; }), false},
      {"bad checksum", with([](Spec& s) { s.bad_crc = true; }), false},
      {"wider than libpng reads", with([](Spec& s) { s.width = 1'000'001, s.height = 1; }), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = build(c.spec);
    const auto fast = decode_png_fast(png);
    const auto slow = decode_png_libpng(png);
    // The fast path returns either a value or nothing, with no message, so a declined file is left
    // wholly to libpng.
    EXPECT_EQ(fast.has_value(), c.fast);
    // When the fast path takes a file, its pixels must equal libpng's exactly.
    if (fast) {
      ASSERT_TRUE(slow.ok()) << slow.error();
      EXPECT_EQ(fast->pixels, slow->pixels);
    }
    // Whichever path decode_png takes, its outcome string must equal libpng's, error message
    // included.
    EXPECT_EQ(outcome(decode_png(png)), outcome(slow));
  }
}

TEST(PngFastDecode, LeavesCutFilesToLibpng) {
  const auto png = build(Spec{});
  // The cut lengths are: nothing, part of the 8-byte signature, partway into IHDR, mid-file, and
  // all but the last byte.
  for (size_t keep : {size_t(0), size_t(7), size_t(20), png.size() / 2, png.size() - 1}) {
    SCOPED_TRACE(keep);
    std::vector<uint8_t> cut(png.begin(), png.begin() + long(keep));
    EXPECT_FALSE(decode_png_fast(cut));
    EXPECT_EQ(outcome(decode_png(cut)), outcome(decode_png_libpng(cut)));
  }
  // What our own encoder writes is read the fast way.
  RgbaImage image(64, 9);
  // The pixel values wrap at 256 as i grows, so every byte value appears.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 7);
  auto encoded = encode_png(image);
  ASSERT_TRUE(encoded.ok());
  auto fast = decode_png_fast(*encoded);
  ASSERT_TRUE(fast);
  EXPECT_EQ(fast->pixels, image.pixels);
}

}  // namespace
}  // namespace qv::image
