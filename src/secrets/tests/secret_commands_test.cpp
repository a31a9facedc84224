// The API-key commands on an assembled application with the in-memory store.
#include "secrets/secret_commands.h"

#include "app/tests/app_fixture.h"
#include "platform/fake/secret_store_fake.h"
#include "platform/secret_store.h"

namespace qv::secrets {
namespace {

// Each test gets a fresh in-memory store, installed as the process-wide secret store after the
// application fixture is set up and cleared after it is torn down.
class ApiKey : public app::testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    store_ = std::make_shared<platform::FakeSecretStore>();
    platform::set_secret_store(store_);
  }
  void TearDown() override {
    AppFixture::TearDown();
    platform::set_secret_store(nullptr);
  }
  // Calls as the page of "main", the only window that may write.
  shell::fake::FakeAnswer main_call(const std::string& command, Json args = Json::object()) {
    return fake().page("main")->call(command, std::move(args));
  }
  std::shared_ptr<platform::FakeSecretStore> store_;
};

TEST_F(ApiKey, SavedReadReplacedAndRemovedPerPreset) {
  build();
  EXPECT_TRUE(main_call("read_ai_api_key", {{"preset", "groq"}}).value.is_null());
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-first"}, {"preset", "groq"}}).ok());
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-second"}, {"preset", "groq"}}).ok());
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-open"}, {"preset", "openai"}}).ok());
  EXPECT_EQ(main_call("read_ai_api_key", {{"preset", "groq"}}).value, "sk-second");
  EXPECT_EQ(main_call("read_ai_api_key", {{"preset", "openai"}}).value, "sk-open");
  // There are two items, one per preset: replacing groq's key reuses its account, which carries
  // kAiKeyLabel.
  ASSERT_EQ(store_->contents().size(), 2u);
  EXPECT_EQ(store_->contents().at("ai-api-key:groq").first, "Quorvane AI translation API key");

  // A preset the settings do not know shares the custom one's item.
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-c"}, {"preset", "toString"}}).ok());
  EXPECT_EQ(main_call("read_ai_api_key", {{"preset", "custom"}}).value, "sk-c");

  ASSERT_TRUE(main_call("delete_ai_api_key", {{"preset", "groq"}}).ok());
  EXPECT_EQ(store_->contents().count("ai-api-key:groq"), 0u);
  EXPECT_TRUE(main_call("delete_ai_api_key", {{"preset", "groq"}}).ok()) << "removing nothing is no error";
  // Saving the empty text is how the page clears the key.
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", ""}, {"preset", "openai"}}).ok());
  EXPECT_EQ(store_->contents().count("ai-api-key:openai"), 0u);
}

TEST_F(ApiKey, TheSingleKeyOfEarlierVersionsMovesToTheFirstPresetAsked) {
  build();
  ASSERT_TRUE(store_->save("ai-api-key", "old", "sk-old").ok());
  EXPECT_EQ(main_call("read_ai_api_key", {{"preset", "deepseek"}}).value, "sk-old");
  // After the first read the old account is gone and the key lives under deepseek's, so openai,
  // asked next, finds nothing.
  EXPECT_EQ(store_->contents().count("ai-api-key"), 0u);
  EXPECT_EQ(store_->contents().at("ai-api-key:deepseek").second, "sk-old");
  EXPECT_TRUE(main_call("read_ai_api_key", {{"preset", "openai"}}).value.is_null());
}

TEST_F(ApiKey, OnlyTheMainWindowWritesAndThePopupMayRead) {
  build();
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-kept"}, {"preset", "openai"}}).ok());
  // The popup and a third window are opened so their pages can make calls.
  ASSERT_TRUE(app_->create_window(shell::WindowOptions{.label = "translation-popup"}).ok());
  ASSERT_TRUE(app_->create_window(shell::WindowOptions{.label = "pin-1"}).ok());
  auto popup = fake().page("translation-popup");
  for (const char* command : {"save_ai_api_key", "delete_ai_api_key"}) {
    auto answer = popup->call(command, {{"apiKey", "sk-stolen"}, {"preset", "openai"}});
    // Writes from the popup are refused with the main-only text, while its read succeeds; the
    // third window is refused with the text that names both.
    EXPECT_EQ(answer.error_text(), std::string("command ") + command + " is only available to the main window");
  }
  EXPECT_EQ(popup->call("read_ai_api_key", {{"preset", "openai"}}).value, "sk-kept");
  EXPECT_EQ(fake().page("pin-1")->call("read_ai_api_key", {{"preset", "openai"}}).error_text(),
            "command read_ai_api_key is only available to the main window and the translation popup");
  // The refused writes left the stored key as it was.
  EXPECT_EQ(store_->contents().at("ai-api-key:openai").second, "sk-kept");
}

TEST_F(ApiKey, WithoutASecretServiceNothingIsKept) {
  build();
  store_->set_available(false);
  for (const char* command : {"read_ai_api_key", "save_ai_api_key", "delete_ai_api_key"}) {
    auto answer = main_call(command, {{"apiKey", "sk-nowhere"}, {"preset", "openai"}});
    // An unavailable store answers texts that begin with kNoSecretStore; with no store installed,
    // the save answers exactly that text.
    EXPECT_EQ(answer.error_text().rfind(platform::kNoSecretStore, 0), 0u) << command << ": " << answer.error_text();
  }
  platform::set_secret_store(nullptr);
  EXPECT_EQ(main_call("save_ai_api_key", {{"apiKey", "sk-nowhere"}, {"preset", "openai"}}).error_text(),
            platform::kNoSecretStore);
  store_->set_available(true);
  // Nothing was written in either state.
  EXPECT_TRUE(store_->contents().empty());
}

TEST_F(ApiKey, BadArgumentsAreRefusedBeforeTheStore) {
  build();
  // The calls are refused for no arguments, a numeric key, a missing preset and a key one byte
  // over the limit, and the store stays empty.
  EXPECT_FALSE(main_call("save_ai_api_key").ok());
  EXPECT_FALSE(main_call("save_ai_api_key", {{"apiKey", 7}, {"preset", "openai"}}).ok());
  EXPECT_FALSE(main_call("save_ai_api_key", {{"apiKey", "k"}}).ok());
  EXPECT_FALSE(main_call("save_ai_api_key", {{"apiKey", std::string(kMaxSecretBytes + 1, 'k')}, {"preset", "openai"}}).ok());
  EXPECT_TRUE(store_->contents().empty());
}

}  // namespace
}  // namespace qv::secrets
