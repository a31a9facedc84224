// Saving an image handed over as Base64: the bytes written as they are or as
// WebP, the size refused before any decoding, and the decoders' texts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor_outputs/image_data_save.h"
#include "editor_outputs/save_file.h"
#include "editor_outputs/webp_convert.h"
#include "image/base64.h"
#include "image/png.h"

namespace qv::editor_outputs {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder. It is made canonical because save_file answers with the
// realpath of the folder, so expected paths must match it.
class ImageDataSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-save-data-XXXXXX";
    root_ = fs::canonical(::mkdtemp(tmpl));
  }
  void TearDown() override { fs::remove_all(root_); }
  static std::vector<uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path root_;
};

// The pixels vary with x and y, so the encoded PNG has real content rather than one flat colour.
std::vector<uint8_t> png_of(uint32_t w, uint32_t h) {
  image::RgbaImage img(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = img.row(y) + x * 4;
      p[0] = uint8_t(x * 5), p[1] = uint8_t(y * 3), p[2] = 90, p[3] = 255;
    }
  return *image::encode_png(img);
}

TEST_F(ImageDataSaveTest, WritesTheBytesOrTheirWebpWhereSaveFileWould) {
  const auto png = png_of(40, 30);
  // The "new" folder does not exist yet; save_file creates it.
  const std::string path = (root_ / "new" / "shot.png").string();
  auto saved = save_image_data({path, image::base64_encode(png), std::nullopt, false});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(*saved, path);
  EXPECT_EQ(read(path), png);

  // With no_replace set and shot.png already present, the first free numbered name, shot_2.png, is
  // taken.
  auto again = save_image_data({path, image::base64_encode(png), std::nullopt, true});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(*again, (root_ / "new" / "shot_2.png").string());

  const std::string webp_path = (root_ / "shot.webp").string();
  auto webp = save_image_data({webp_path, image::base64_encode(png), 80.0f, false});
  ASSERT_TRUE(webp.ok()) << webp.error();
  // The file must equal png_to_webp's output at the same quality, byte for byte.
  EXPECT_EQ(read(webp_path), *png_to_webp(png, 80.0f));
}

TEST_F(ImageDataSaveTest, RefusalsKeepTheTextsOfTheStepsTheyStandFor) {
  const std::string path = (root_ / "x.png").string();
  // 52,428,801 bytes as Base64: refused from the text's length, never decoded.
  const std::string over((kMaxSaveBytes + 1) / 3 * 4, 'A');
  struct Case {
    ImageDataSave request;
    std::string error;
  } cases[] = {
      {{path, over, std::nullopt, false}, "File size (50 MB) exceeds maximum allowed (50 MB)"},
      {{path, "QUJD!", std::nullopt, false}, "Base64 decode failed: Invalid symbol 33, offset 4."},
      {{path, "QUJD", 90.0f, false}, "Failed to load image: The image format could not be determined"},
      {{"shot.png", "QUJD", std::nullopt, false}, "Invalid path: "},
  };
  for (const auto& c : cases) {
    auto r = save_image_data(c.request);
    ASSERT_FALSE(r.ok()) << c.error;
    // Texts are compared as prefixes because some of them continue with operating-system or
    // decoder detail.
    EXPECT_EQ(r.error().substr(0, c.error.size()), c.error);
  }
  // None of the refusals left a file or folder behind.
  EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
}  // namespace qv::editor_outputs
