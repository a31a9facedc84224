#pragma once
// Reading back what the capture code answers: Base64 PNG (or a data URL) to RGBA.

#include <gtest/gtest.h>

#include <string>

#include "image/base64.h"
#include "image/png.h"
#include "platform/fake/screen_fake.h"

namespace qv::screenshot::testing {

inline image::RgbaImage decode_base64_png(const std::string& text) {
  std::string_view b64 = text;
  constexpr std::string_view prefix = "data:image/png;base64,";
  if (b64.substr(0, prefix.size()) == prefix) b64.remove_prefix(prefix.size());
  auto bytes = image::base64_decode(b64);
  EXPECT_TRUE(bytes.has_value()) << "not Base64";
  if (!bytes) return {};
  auto img = image::decode_png(*bytes);
  EXPECT_TRUE(img.ok()) << (img.ok() ? "" : img.error());
  return img.ok() ? std::move(*img) : image::RgbaImage{};
}

// Whether the image's pixel (c, r) is the fake desktop's pixel (x0 + c, y0 + r).
inline ::testing::AssertionResult shows_desktop(const image::RgbaImage& img, uint32_t c, uint32_t r, int32_t x,
                                                int32_t y) {
  auto want = platform::FakeScreen::desktop_pixel(x, y);
  const uint8_t* p = img.at(c, r);
  if (std::equal(want.begin(), want.end(), p)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << c << "," << r << " is not desktop " << x << "," << y;
}

}  // namespace qv::screenshot::testing
