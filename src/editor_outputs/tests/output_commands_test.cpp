// The editor-output commands through the command table, as a page calls them:
// a large save crossing as argument text, refusals, and the pin commands'
// answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/state/pin_state.h"
#include "app/tests/app_fixture.h"
#include "editor_outputs/save_file.h"
#include "image/base64.h"
#include "image/png.h"

namespace qv::editor_outputs {
namespace {

// build() runs after the base SetUp, so every test starts with the command table and app state
// ready.
class OutputCommands : public app::testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    build();
  }
  // Bytes counting up, or all zero (the shortest text) for the largest payloads.
  static std::string save_text(const std::string& path, std::size_t bytes, bool no_replace = false, bool zeros = false) {
    std::string text = "{\"path\":" + Json(path).dump() + ",\"noReplace\":" + (no_replace ? "true" : "false") +
                       ",\"data\":[";
    text.reserve(text.size() + bytes * 4);
    for (std::size_t i = 0; i < bytes; ++i) {
      if (i) text += ',';
      text += zeros ? "0" : std::to_string(i % 256);
    }
    return text + "]}";
  }
};

TEST_F(OutputCommands, ALargeSaveIsReadFromItsTextAndWrittenWhole) {
  const std::string path = (root_ / "out" / "shot.png").string();
  auto page = fake().page("main");
  // invoke_text sends the arguments as text, so read_save_args streams them through SaveSax. 3 <<
  // 20 is 3,145,728 bytes.
  auto saved = page->invoke_text("save_file", save_text(path, 3 << 20))->wait(std::chrono::seconds(30));
  ASSERT_TRUE(saved.ok()) << saved.error_text();
  EXPECT_EQ(saved.value, path);
  EXPECT_EQ(std::filesystem::file_size(path), 3u << 20);

  // Same path with noReplace set: shot.png is taken, so the reply names shot_2.png.
  auto second = page->invoke_text("save_file", save_text(path, 3 << 20, true))->wait(std::chrono::seconds(30));
  ASSERT_TRUE(second.ok()) << second.error_text();
  EXPECT_EQ(second.value, (root_ / "out" / "shot_2.png").string());

  // One element over the limit. 52,428,801 / 1,048,576 is 50 by integer division, so both sizes in
  // the text read 50 MB.
  auto over = page->invoke_text("save_file", save_text(path, kMaxSaveBytes + 1, false, true))->wait(std::chrono::seconds(60));
  EXPECT_EQ(over.error_text(), "File size (50 MB) exceeds maximum allowed (50 MB)");
}

TEST_F(OutputCommands, AnImageGivenAsBase64IsSavedOrTurnedIntoWebp) {
  auto page = fake().page("main");
  const auto png = *image::encode_png(image::RgbaImage(8, 6));
  const std::string path = (root_ / "out" / "shot.png").string();
  // The same arguments are sent twice with noReplace, so the second save must choose a new name.
  Json args = {{"path", path}, {"imageData", image::base64_encode(png)}, {"noReplace", true}};
  auto first = page->invoke("save_image_data", args)->wait(std::chrono::seconds(30));
  auto second = page->invoke("save_image_data", args)->wait(std::chrono::seconds(30));
  ASSERT_TRUE(first.ok() && second.ok()) << first.error_text() << second.error_text();
  EXPECT_EQ(first.value, path);
  EXPECT_EQ(second.value, (root_ / "out" / "shot_2.png").string());
  // The first file keeps the PNG's size, so the second save did not replace it.
  EXPECT_EQ(std::filesystem::file_size(path), png.size());

  const std::string webp = (root_ / "out" / "shot.webp").string();
  // A null quality is accepted and passed on as absent.
  auto converted = page->invoke("save_image_data", {{"path", webp}, {"imageData", image::base64_encode(png)},
                                                    {"webp", true}, {"quality", nullptr}})->wait(std::chrono::seconds(30));
  ASSERT_TRUE(converted.ok()) << converted.error_text();
  std::ifstream in(webp, std::ios::binary);
  std::string head(12, '\0');
  in.read(head.data(), 12);
  // A WebP file is a RIFF container whose bytes 8 to 11 read "WEBP".
  EXPECT_EQ(head.substr(8), "WEBP");

  // path alone is not enough: imageData is required and is reported by its key.
  EXPECT_EQ(page->invoke("save_image_data", {{"path", path}})->wait().error_text(),
            "invalid args `imageData` for command `save_image_data`: command save_image_data missing required key imageData");
}

// Each case fails while its arguments are read. The last check shows that none of them reached the
// pin registry.
TEST_F(OutputCommands, ArgumentsAreCheckedBeforeAnythingRuns) {
  auto page = fake().page("main");
  struct Case {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"convert_to_webp", {{"quality", 90}},
       "invalid args `imageData` for command `convert_to_webp`: command convert_to_webp missing required key imageData"},
      {"convert_to_webp", {{"imageData", "QUJD"}, {"quality", "high"}},
       "invalid args `quality` for command `convert_to_webp`: invalid type: string \"high\", expected f64"},
      {"show_pin_window", {{"imageBase64", "x"}, {"width", -1}, {"height", 1}},
       "invalid args `width` for command `show_pin_window`: invalid value: integer `-1`, expected u32"},
      {"get_pin_data", Json::object(),
       "invalid args `label` for command `get_pin_data`: command get_pin_data missing required key label"},
  };
  for (const auto& c : cases) EXPECT_EQ(page->invoke(c.command, c.args)->wait().error_text(), c.error) << c.command;
  EXPECT_TRUE(app_->state<app::PinState>()->order.empty());
}

TEST_F(OutputCommands, WebpAndPinRepliesHaveTheirShapes) {
  auto page = fake().page("main");
  auto png = image::base64_encode(*image::encode_png(image::RgbaImage(4, 4)));
  // convert_to_webp answers with Base64 text, which is decoded here to check the container mark.
  auto webp = page->invoke("convert_to_webp", {{"imageData", png}, {"quality", nullptr}})->wait();
  ASSERT_TRUE(webp.ok()) << webp.error_text();
  auto bytes = image::base64_decode(webp.value.get<std::string>());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin() + 8, bytes->begin() + 12), "WEBP");

  // An unknown label is answered with null, and closing pins when none are open also succeeds with
  // null.
  EXPECT_TRUE(page->invoke("get_pin_data", {{"label", "pin-3"}})->wait().value.is_null());
  EXPECT_TRUE(page->invoke("close_all_pins")->wait().value.is_null());
  // With no pins open, the first free name is pin-0.
  auto label = page->invoke("show_pin_window", {{"imageBase64", "aGk="}, {"width", 1600}, {"height", 900}})->wait();
  ASSERT_TRUE(label.ok()) << label.error_text();
  EXPECT_EQ(label.value, "pin-0");
  // The stored data keeps the image's own 1600×900, not the scaled window size, and the Base64
  // exactly as sent.
  EXPECT_EQ(page->invoke("get_pin_data", {{"label", "pin-0"}})->wait().value.dump(),
            R"({"image_base64":"aGk=","width":1600,"height":900})");
  EXPECT_TRUE(page->invoke("close_all_pins")->wait().value.is_null());
  // close_all_pins also removed the registry entry, so the label now answers null.
  EXPECT_TRUE(page->invoke("get_pin_data", {{"label", "pin-0"}})->wait().value.is_null());
}

}  // namespace
}  // namespace qv::editor_outputs
