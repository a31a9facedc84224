// The native OCR commands through the assembled dispatcher.
#include "ocr/ocr_commands.h"

#include "app/tests/app_fixture.h"

namespace qv::ocr {
namespace {

class NativeOcr : public app::testing::AppFixture {
 protected:
  // Calls a command as the page labelled "main" would.
  shell::fake::FakeAnswer call(const std::string& command, Json args = Json::object()) {
    return fake().page("main")->call(command, std::move(args));
  }
};

TEST_F(NativeOcr, InfoSaysThereIsNoEngineWithItsKeysInOrder) {
  build();
  // Two rounds show that a repeated call gets the same answer, serialized with its keys in this
  // order.
  for (int i = 0; i < 2; ++i) {
    auto answer = call("ocr_get_info");
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value.dump(), R"({"available":false,"engine":"none","platform":"windows"})");
  }
}

TEST_F(NativeOcr, ScanRefusesEveryImageAndReadsItsArgumentFirst) {
  build();
  // Empty text, text that is not base64 and real base64 text are all refused in the same way.
  for (const char* image : {"", "not base64 at all", "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="}) {
    EXPECT_EQ(call("ocr_scan_image", {{"imageBase64", image}}).error_text(), kNativeOcrUnavailable) << image;
  }
  // A missing or mistyped image gets the argument error instead, so the argument is read before
  // the refusal.
  EXPECT_EQ(call("ocr_scan_image").error_text(),
            "invalid args `imageBase64` for command `ocr_scan_image`: command ocr_scan_image missing required key imageBase64");
  EXPECT_NE(call("ocr_scan_image", {{"imageBase64", 42}}).error_text().find("invalid args `imageBase64`"), std::string::npos);
}

}  // namespace
}  // namespace qv::ocr
