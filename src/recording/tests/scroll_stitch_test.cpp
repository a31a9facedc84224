#include "recording/scroll_stitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "image/png.h"
#include "recording/tests/stitch_fixture.h"

namespace qv::recording {
namespace {

using testing::NoiseDocument;
using testing::solid_frame;

image::RgbaImage decoded(const Result<std::vector<uint8_t>>& png) {
  EXPECT_TRUE(png.ok()) << (png.ok() ? "" : png.error());
  if (!png.ok()) return {};
  auto img = image::decode_png(*png);
  EXPECT_TRUE(img.ok());
  return img.ok() ? *img : image::RgbaImage();
}

TEST(StitchGeometry, MarginsTemplateRowsAndTheSmallestMatchableFrames) {
  struct Case {
    uint32_t w, h;
    std::optional<StitchGeometry> g;
  };
  const Case cases[] = {
      {37, 300, std::nullopt},           // margin 3 leaves 31 columns
      {38, 300, StitchGeometry{100, 3, 32}},
      {800, 300, StitchGeometry{100, 79, 642}},
      {1000, 300, StitchGeometry{100, 99, 802}},  // 1000 × (1 − 0.8) × 0.5 is just below 100
      {1001, 300, StitchGeometry{100, 100, 801}},
      {500, 39, std::nullopt},           // a template under 16 rows
      {500, 40, StitchGeometry{16, 49, 402}},
      {500, 249, StitchGeometry{99, 49, 402}},
      {500, 250, StitchGeometry{100, 49, 402}},
  };
  for (const auto& c : cases) EXPECT_EQ(stitch_geometry(c.w, c.h), c.g) << c.w << "x" << c.h;
}

TEST(Greyscale, LumaInSinglePrecisionRoundedHalfAway) {
  const uint8_t px[] = {255, 255, 255, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 9, 1, 1, 1, 255};
  auto g = grey_of({px, 5, 1});
  EXPECT_EQ(g.pixels, (std::vector<uint8_t>{255, 54, 182, 18, 1}));
}

// Every colour against the formula written out per pixel, with the library's
// rounding: the vectorised loop must give the very same bytes.
TEST(Greyscale, EveryColourAsTheFormulaGivesIt) {
  std::vector<uint8_t> row(size_t(65536) * 4, 255);
  for (int r = 0; r < 256; ++r) {
    for (size_t i = 0; i < 65536; ++i) {
      row[i * 4] = uint8_t(r);
      row[i * 4 + 1] = uint8_t(i >> 8);
      row[i * 4 + 2] = uint8_t(i);
    }
    auto g = grey_of({row.data(), 65536, 1});
    for (size_t i = 0; i < 65536; ++i) {
      float l = 0.0f;
      l += 0.2126f * (float(r) * 0.003921569f);
      l += 0.7152f * (float(i >> 8) * 0.003921569f);
      l += 0.0722f * (float(i & 255) * 0.003921569f);
      const auto want = uint8_t(std::clamp(std::round(l * 255.0f), 0.0f, 255.0f));
      ASSERT_EQ(g.pixels[i], want) << "rgb " << r << "," << (i >> 8) << "," << (i & 255);
    }
  }
}

// A document scrolled in steps: the stitched image is the document's rows
// from the top to the bottom of the last frame, whatever the scale and step.
TEST(StitchFrames, ScrolledDocumentComesBackRowForRow) {
  struct Case {
    uint32_t width, height, step, frames;
  };
  const Case cases[] = {
      {38, 120, 30, 5},    // narrowest matched width
      {640, 40, 14, 6},    // smallest template
      {800, 250, 90, 5},   // full scale
      {801, 250, 90, 5},   // half scale, even step
      {801, 250, 91, 5},   // half scale, odd step: confirmed at full resolution
      {1001, 260, 77, 4},  // odd step, odd width
      {640, 300, 20, 9},   // small steps: most frames are near duplicates
      {640, 300, 40, 2},   // one near duplicate at the end: its rows still count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " step " << c.step);
    NoiseDocument doc(c.width, c.height + c.step * (c.frames - 1), c.width * 7 + c.step);
    std::vector<ScrollFrame> frames;
    for (uint32_t k = 0; k < c.frames; ++k) frames.push_back(doc.frame(k * c.step, c.height));
    auto img = decoded(stitch_frames(frames));
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, doc.height);
    EXPECT_TRUE(img.pixels == doc.rgba);
  }
}

TEST(StitchFrames, FramesThatCannotBeMatchedAreStackedWhole) {
  // Too short (39 rows), too narrow (37 columns), uniformly black (no score).
  for (auto [w, h] : {std::pair{300u, 39u}, {37u, 200u}}) {
    NoiseDocument doc(w, h + 10, w);
    auto img = decoded(stitch_frames({doc.frame(0, h), doc.frame(10, h)}));
    EXPECT_EQ(img.height, 2 * h) << w << "x" << h;
  }
  auto black = decoded(stitch_frames({solid_frame(100, 100, 0, 0, 0), solid_frame(100, 100, 0, 0, 0)}));
  EXPECT_EQ(black.height, 200u);
  // Unrelated noise scores below the threshold.
  NoiseDocument a(200, 100, 1), b(200, 100, 2);
  auto two = decoded(stitch_frames({a.frame(0, 100), b.frame(0, 100)}));
  ASSERT_EQ(two.height, 200u);
  EXPECT_TRUE(std::equal(b.rgba.begin(), b.rgba.end(), two.pixels.begin() + ptrdiff_t(a.rgba.size())));
}

TEST(StitchFrames, IdenticalAndUniformFramesAndTies) {
  NoiseDocument doc(300, 200, 3);
  // The same frame again adds nothing.
  EXPECT_EQ(decoded(stitch_frames({doc.frame(0, 200), doc.frame(0, 200)})).height, 200u);
  // A uniform grey template scores 1 everywhere: the top row wins, so only
  // the rows below the template's height are new.
  auto flat = decoded(stitch_frames({solid_frame(300, 200, 90, 90, 90), solid_frame(300, 200, 90, 90, 90)}));
  EXPECT_EQ(flat.height, 200u + 200 - 80);
}

TEST(StitchFrames, SizesOfCandidatesAndFramesLeftOut) {
  NoiseDocument doc(200, 400, 4);
  // A taller candidate adds at most H0 − o rows; a shorter one leaves
  // transparent rows inside its segment.
  auto taller = decoded(stitch_frames({doc.frame(0, 100), doc.frame(50, 150)}));
  EXPECT_EQ(taller.height, 150u);
  EXPECT_TRUE(std::equal(taller.pixels.begin(), taller.pixels.end(), doc.rgba.begin()));

  auto f0 = doc.frame(0, 100);
  auto shorter = doc.frame(50, 60);  // matched at o = 50, segment of 50 rows with 10 to copy
  auto short_img = decoded(stitch_frames({f0, shorter}));
  ASSERT_EQ(short_img.height, 150u);
  EXPECT_EQ(short_img.at(0, 109)[3], 255);
  EXPECT_EQ(short_img.at(0, 110)[3], 0);

  // A narrower candidate (still wide enough to match) leaves its missing
  // columns transparent; a wider one is cut to W0.
  auto columns = [&](uint32_t top, uint32_t rows, uint32_t width) {
    ScrollFrame f;
    f.width = width;
    f.height = rows;
    for (uint32_t y = top; y < top + rows; ++y) {
      const uint8_t* row = doc.rgba.data() + size_t(y) * doc.width * 4;
      f.rgba.insert(f.rgba.end(), row, row + size_t(std::min(width, doc.width)) * 4);
      f.rgba.resize(f.rgba.size() + size_t(width - std::min(width, doc.width)) * 4, 7);
    }
    return f;
  };
  auto narrow = decoded(stitch_frames({doc.frame(0, 100), columns(50, 100, 190)}));
  ASSERT_EQ(narrow.height, 150u);
  EXPECT_EQ(narrow.at(189, 149)[3], 255);
  EXPECT_EQ(std::vector<uint8_t>(narrow.at(190, 100), narrow.at(190, 100) + 40), std::vector<uint8_t>(40, 0));
  EXPECT_TRUE(std::equal(narrow.row(0), narrow.row(100), doc.rgba.begin()));
  EXPECT_TRUE(std::equal(narrow.row(120), narrow.row(120) + 190 * 4, doc.rgba.begin() + 120 * 200 * 4));
  auto wide = decoded(stitch_frames({doc.frame(0, 100), columns(50, 100, 230)}));
  ASSERT_EQ(wide.width, 200u);
  EXPECT_TRUE(std::equal(wide.pixels.begin(), wide.pixels.end(), doc.rgba.begin()));

  // A frame of the wrong length is skipped; the first one still gives W0 and H0.
  auto broken = doc.frame(0, 100);
  broken.rgba.pop_back();
  auto skipped = decoded(stitch_frames({broken, doc.frame(100, 100), doc.frame(150, 100)}));
  EXPECT_EQ(skipped.width, 200u);
  EXPECT_EQ(skipped.height, 150u);
}

TEST(StitchFrames, FailureTexts) {
  EXPECT_EQ(stitch_frames({}).error(), "No frames to stitch");
  auto short_single = solid_frame(10, 10, 1, 2, 3);
  short_single.rgba.resize(399);
  EXPECT_EQ(stitch_frames({short_single}).error(), "Failed to create image from frame");
  auto long_single = solid_frame(10, 10, 1, 2, 3);
  long_single.rgba.resize(401);
  EXPECT_TRUE(stitch_frames({long_single}).error().starts_with("Scroll stitching panic: "));
  auto a = short_single, b = short_single;
  EXPECT_EQ(stitch_frames({a, b}).error(), "No valid frames after decoding");
  // Candidates smaller than the template fail the whole stitch.
  NoiseDocument doc(300, 300, 5);
  EXPECT_EQ(stitch_frames({doc.frame(0, 200), solid_frame(100, 200, 5, 5, 5)}).error(),
            "Scroll stitching panic: image width must be greater than or equal to template width");
  EXPECT_EQ(stitch_frames({doc.frame(0, 250), doc.frame(0, 60)}).error(),
            "Scroll stitching panic: image height must be greater than or equal to template height");
  // A single valid frame is encoded as it is.
  EXPECT_EQ(decoded(stitch_frames({doc.frame(0, 50)})).pixels, doc.rows(0, 50));
}

}  // namespace
}  // namespace qv::recording
