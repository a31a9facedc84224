/*
 * Checks the resizers on small hand-made images. Flat colours must stay flat in both directions,
 * Lanczos must keep an edge in place, and the triangle filter must average when halving and round
 * halves up. Same-size resizes must copy and empty targets must give empty images.
 * resize_triangle_columns must match the whole resize on its columns while reading only the source
 * columns it reports.
 */
#include <gtest/gtest.h>

#include "image/resize.h"

namespace qv::image {
namespace {

// Fills every pixel with c.
RgbaImage solid(uint32_t w, uint32_t h, std::array<uint8_t, 4> c) {
  RgbaImage img(w, h);
  for (size_t i = 0; i < img.pixels.size(); i += 4) std::copy(c.begin(), c.end(), img.pixels.begin() + i);
  return img;
}

TEST(ResizeLanczos3, KeepsAFlatColourFlatWhenScalingEitherWay) {
  RgbaImage src = solid(133, 97, {200, 10, 90, 128});
  // The sizes cover shrinking, enlarging, shrinking to 1×1, and changing only the height.
  for (auto [w, h] : {std::pair{80u, 58u}, {400u, 300u}, {1u, 1u}, {133u, 40u}}) {
    RgbaImage out = resize_lanczos3(src, w, h);
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    for (size_t i = 0; i < out.pixels.size(); i += 4) {
      ASSERT_EQ(out.pixels[i], 200) << w << "x" << h;
      ASSERT_EQ(out.pixels[i + 1], 10);
      ASSERT_EQ(out.pixels[i + 2], 90);
      ASSERT_EQ(out.pixels[i + 3], 128);
    }
  }
}

TEST(ResizeLanczos3, KeepsAnEdgeWhereItWasAndCopiesAtTheSameSize) {
  RgbaImage src = solid(64, 8, {0, 0, 0, 255});
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 32; x < 64; ++x) std::fill_n(src.row(y) + x * 4, 3, 255);
  // Halving moves the edge from source column 32 to column 16. Columns far from it stay exact,
  // while 14 and 17 may move only a few levels, which bounds the Lanczos ringing.
  RgbaImage half = resize_lanczos3(src, 32, 4);
  EXPECT_EQ(half.at(2, 1)[0], 0);
  EXPECT_EQ(half.at(29, 1)[0], 255);
  EXPECT_LT(half.at(14, 1)[0], 10);
  EXPECT_GT(half.at(17, 1)[0], 245);

  // The same size gives an exact copy, and a zero width gives an empty image.
  EXPECT_EQ(resize_lanczos3(src, 64, 8).pixels, src.pixels);
  EXPECT_TRUE(resize_lanczos3(src, 0, 8).empty());
}


TEST(ResizeTriangle, HalvesByAveragingNeighboursAndKeepsFlatAreasFlat) {
  // Grey columns alternating 0 and 200: a half-size triangle filter with
  // widened support lands between them, never on either extreme.
  GreyImage stripes(64, 8);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 64; ++x) stripes.row(y)[x] = x % 2 ? 200 : 0;
  GreyImage half = resize_triangle(stripes, 32, 4);
  ASSERT_EQ(half.width, 32u);
  ASSERT_EQ(half.height, 4u);
  // The two columns at each end are skipped, since there the filter reaches past the image border.
  for (uint32_t x = 2; x < 30; ++x) {
    EXPECT_GT(half.row(1)[x], 60) << x;
    EXPECT_LT(half.row(1)[x], 140) << x;
  }
  GreyImage flat(9, 9);
  std::fill(flat.pixels.begin(), flat.pixels.end(), 77);
  for (uint8_t v : resize_triangle(flat, 4, 4).pixels) EXPECT_EQ(v, 77);

  RgbaImage src = solid(20, 10, {10, 20, 30, 40});
  RgbaImage out = resize_triangle(src, 10, 5);
  ASSERT_EQ(out.pixels.size(), 10u * 5 * 4);
  for (size_t i = 0; i < out.pixels.size(); i += 4) EXPECT_EQ(out.pixels[i + 3], 40);
  EXPECT_EQ(resize_triangle(src, 20, 10).pixels, src.pixels);
  EXPECT_TRUE(resize_triangle(GreyImage(), 4, 4).empty());
}

TEST(ResizeTriangle, RoundsHalvesAwayFromZero) {
  // Two columns into one: each output is the mean of its pair.
  struct Case {
    uint8_t a, b, want;
  };
  // Each expected value is the mean rounded half up: {10, 13} has mean 11.5, which gives 12, and
  // {0, 1} gives 1.
  const Case cases[] = {{0, 1, 1}, {2, 3, 3}, {254, 255, 255}, {0, 0, 0}, {255, 255, 255}, {10, 13, 12}};
  for (const auto& c : cases) {
    GreyImage src(2, 1);
    src.pixels = {c.a, c.b};
    EXPECT_EQ(resize_triangle(src, 1, 1).pixels[0], c.want) << int(c.a) << "," << int(c.b);
  }
}

TEST(ResizeTriangle, ColumnsAsTheWholeResizeGivesThemFromTheirSourceColumnsOnly) {
  GreyImage src(301, 40);
  for (size_t i = 0; i < src.pixels.size(); ++i) src.pixels[i] = uint8_t(i * 2654435761u >> 24);
  GreyImage whole = resize_triangle(src, 150, 20);
  // The ranges are the full width, a middle band, the last column alone, and the empty range
  // 10..10, where every column must stay 0.
  for (auto [x0, x1] : {std::pair{0u, 150u}, {30u, 121u}, {149u, 150u}, {10u, 10u}}) {
    // Everything outside the source columns named is cleared first.
    auto [s0, s1] = triangle_source_columns(301, 150, x0, x1);
    GreyImage part(301, 40);
    for (uint32_t y = 0; y < 40; ++y) std::copy(src.row(y) + s0, src.row(y) + s1, part.row(y) + s0);
    GreyImage got = resize_triangle_columns(part, 150, 20, x0, x1);
    for (uint32_t y = 0; y < 20; ++y)
      for (uint32_t x = 0; x < 150; ++x)
        ASSERT_EQ(got.row(y)[x], x >= x0 && x < x1 ? whole.row(y)[x] : 0) << x0 << ".." << x1 << " at " << x;
  }
}

}  // namespace
}  // namespace qv::image
