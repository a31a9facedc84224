// WebP conversion: the quality rule, alpha kept, and clear refusals of input
// that is no image or too large, before any pixel is decoded.
#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "editor_outputs/webp_convert.h"
#include "image/base64.h"
#include "image/png.h"

namespace qv::editor_outputs {
namespace {

// The left half takes the given alpha and the right half is opaque. Colour values wrap through
// uint8_t.
std::string png_base64(uint32_t w, uint32_t h, uint8_t alpha) {
  image::RgbaImage img(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = img.row(y) + x * 4;
      p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 8), p[2] = 128, p[3] = x < w / 2 ? alpha : 255;
    }
  return image::base64_encode(*image::encode_png(img));
}

// A PNG signature and header claiming a size, without any pixel data.
std::string header_only(uint32_t w, uint32_t h) {
  // The PNG signature, then the length 13 and the IHDR type.
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  // Bit depth 8 and colour type 6 (RGBA), three zero method bytes and a zero CRC.
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return image::base64_encode(b);
}

TEST(WebpConvert, QualityIsAFractionUpToOneAndClampedToAPercentage) {
  struct Case {
    std::optional<double> in;
    float out;
  } cases[] = {{std::nullopt, 90}, {0.8, 80}, {0.9, 90}, {80, 80}, {1, 100}, {150, 100}, {-0.5, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(webp_quality(c.in), c.out) << c.in.value_or(-1);
}

TEST(WebpConvert, TransparentPixelsComeBackWithAlphaAndQualityChangesTheFile) {
  // The qualities are 10 and 100, far enough apart that the files must differ.
  auto low = convert_to_webp(png_base64(64, 32, 0), webp_quality(0.1));
  auto high = convert_to_webp(png_base64(64, 32, 0), webp_quality(100.0));
  ASSERT_TRUE(low.ok()) << low.error();
  ASSERT_TRUE(high.ok()) << high.error();
  EXPECT_NE(*low, *high);
  auto bytes = image::base64_decode(*high);
  ASSERT_TRUE(bytes);
  WebPBitstreamFeatures features;
  ASSERT_EQ(WebPGetFeatures(bytes->data(), bytes->size(), &features), VP8_STATUS_OK);
  EXPECT_EQ(features.width, 64);
  EXPECT_EQ(features.height, 32);
  EXPECT_TRUE(features.has_alpha);
  int w = 0, h = 0;
  uint8_t* rgba = WebPDecodeRGBA(bytes->data(), bytes->size(), &w, &h);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba[3], 0);                   // left half transparent
  EXPECT_EQ(rgba[(w - 1) * 4 + 3], 255);  // right half opaque
  WebPFree(rgba);
}

// The encoder is fed YUV planes straight from the pixels; libwebp's ARGB
// picture, converted inside the encode, must give the very same file, also
// where pixels are transparent.
TEST(WebpConvert, TheFileIsTheOneAnArgbPictureGives) {
  // Odd sizes and three alpha bands (0, 128 and 255) test edge rows and partial transparency.
  image::RgbaImage img(97, 61);
  for (uint32_t y = 0; y < img.height; ++y)
    for (uint32_t x = 0; x < img.width; ++x) {
      uint8_t* p = img.row(y) + x * 4;
      p[0] = uint8_t(x * 13 + y), p[1] = uint8_t(y * 7), p[2] = uint8_t((x ^ y) * 5), p[3] = x < 20 ? 0 : x < 40 ? 128 : 255;
    }
  WebPConfig config;
  ASSERT_TRUE(WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, 90));
  WebPPicture picture;
  ASSERT_TRUE(WebPPictureInit(&picture));
  picture.use_argb = 1;
  picture.width = int(img.width);
  picture.height = int(img.height);
  // The reference encode imports the same pixels into an ARGB picture at quality 90.
  ASSERT_TRUE(WebPPictureImportRGBA(&picture, img.pixels.data(), int(img.width) * 4));
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  ASSERT_TRUE(WebPEncode(&config, &picture));
  std::vector<uint8_t> reference(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);

  auto ours = encode_webp(img.pixels.data(), img.width, img.height, 90);
  ASSERT_TRUE(ours.ok()) << ours.error();
  // The two files must match byte for byte.
  EXPECT_EQ(*ours, reference);
}

TEST(WebpConvert, BadOrOversizedInputIsRefusedWithAClearText) {
  struct Case {
    std::string input;
    std::string prefix;
  } cases[] = {
      {"not base64!", "Base64 decode failed: "},
      {"QUJD", "Failed to load image: "},  // "ABC"
      {image::base64_encode(std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2}),
       "Failed to load image: "},
      {header_only(16384, 10), "Image of 16384x10 pixels is larger than WebP allows"},
      {header_only(10, 16384), "Image of 10x16384 pixels is larger than WebP allows"},
      {header_only(16383, 16383), "Image of 16383x16383 pixels is too large to convert to WebP"},
      {header_only(100, 100), "Failed to load image: "},  // a header without pixel data
  };
  for (const auto& c : cases) {
    auto r = convert_to_webp(c.input, 90);
    ASSERT_FALSE(r.ok()) << c.prefix;
    EXPECT_EQ(r.error().rfind(c.prefix, 0), 0u) << r.error();
  }
}

}  // namespace
}  // namespace qv::editor_outputs
