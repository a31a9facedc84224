// The start-minimized file: its exact bytes, the command that writes it and
// what the start-up reading makes of other contents.
#include <fstream>
#include <sstream>

#include "app/startup_config.h"
#include "app/tests/app_fixture.h"

namespace qv::app {
namespace {

class StartMinimized : public testing::AppFixture {
 protected:
  // Reads the file in binary mode so the exact bytes, line breaks included, can be compared.
  std::string file_text() {
    std::ifstream in(data_dir() / kStartupConfigFile, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// There is no file at first and reading gives false. Each call creates the data folder if needed
// and rewrites the whole file in a two-space indented form with no final newline; the folder ends
// up holding only that file.
TEST_F(StartMinimized, WritesTheThreeLineTextCreatingTheFolder) {
  build();
  ASSERT_FALSE(std::filesystem::exists(data_dir() / kStartupConfigFile));
  EXPECT_FALSE(read_start_minimized());
  ASSERT_TRUE(fake().page("main")->call("set_start_minimized", {{"value", true}}).ok());
  EXPECT_EQ(file_text(), "{\n  \"start_minimized\": true\n}");
  EXPECT_TRUE(read_start_minimized());
  ASSERT_TRUE(fake().page("main")->call("set_start_minimized", {{"value", false}}).ok());
  EXPECT_EQ(file_text(), "{\n  \"start_minimized\": false\n}");
  EXPECT_FALSE(read_start_minimized());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_dir()), {}), 1) << "no temporary file left";
}

TEST_F(StartMinimized, ReplacesAnUnreadableFile) {
  build();
  // A file that does not parse is replaced, not refused.
  write_startup_config("\x01garbage{");
  ASSERT_TRUE(fake().page("main")->call("set_start_minimized", {{"value", true}}).ok());
  EXPECT_TRUE(read_start_minimized());
}

TEST_F(StartMinimized, AnUnreadableValueOrFolderIsAnError) {
  build();
  // The value must be a JSON boolean; the string true is refused.
  EXPECT_FALSE(fake().page("main")->call("set_start_minimized", {{"value", "true"}}).ok());
  // A regular file placed where the data folder's parent should be makes the folder impossible to
  // create.
  std::ofstream(root_ / "a-file") << "a file where a folder belongs";
  ::setenv("XDG_DATA_HOME", (root_ / "a-file" / "data").c_str(), 1);
  auto answer = fake().page("main")->call("set_start_minimized", {{"value", true}});
  // rfind from position 0 tests that the text starts with the prefix.
  EXPECT_EQ(answer.error_text().rfind("Failed to create data dir: ", 0), 0u) << answer.error_text();
}

TEST(StartupConfigText, ParseCases) {
  struct Case {
    const char* text;
    bool valid;
    bool value;
  };
  // A valid text is one JSON object in which start_minimized, if present, is a boolean given once;
  // other keys of any value are ignored and surrounding white space is allowed, and an absent key
  // reads as false. Strings, numbers, duplicates, trailing or cut-off text, arrays and empty text
  // are invalid.
  const Case cases[] = {
      {"{\n  \"start_minimized\": true\n}", true, true},
      {"  {\"start_minimized\": false}\n", true, false},
      {"{}", true, false},
      {"{\"theme\": [1, {\"x\": null}], \"start_minimized\": true}", true, true},
      {"{\"start_minimized\": \"true\"}", false, false},
      {"{\"start_minimized\": 1}", false, false},
      {"{\"start_minimized\": true, \"start_minimized\": true}", false, false},
      {"{\"start_minimized\": true} trailing", false, false},
      {"{\"start_minimized\": tr", false, false},
      {"[true]", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    auto parsed = read_startup_config(c.text);
    EXPECT_EQ(parsed.ok(), c.valid) << c.text;
    if (parsed.ok()) {
      EXPECT_EQ(parsed->start_minimized, c.value) << c.text;
    }
  }
  // The writer's form matches the text the command stores.
  EXPECT_EQ(startup_config_text({true}), "{\n  \"start_minimized\": true\n}");
}

}  // namespace
}  // namespace qv::app
