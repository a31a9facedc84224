// The API-key commands on an assembled application with the in-memory store.
#include "secrets/secret_commands.h"

#include "app/tests/app_fixture.h"
#include "platform/fake/secret_store_fake.h"
#include "platform/secret_store.h"

namespace qv::secrets {
namespace {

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
  shell::fake::FakeAnswer main_call(const std::string& command, Json args = Json::object()) {
    return fake().page("main")->call(command, std::move(args));
  }
  std::shared_ptr<platform::FakeSecretStore> store_;
};

TEST_F(ApiKey, SavedReadReplacedAndRemoved) {
  build();
  EXPECT_TRUE(main_call("read_ai_api_key").value.is_null());
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-first"}}).ok());
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-second"}}).ok());
  EXPECT_EQ(main_call("read_ai_api_key").value, "sk-second");
  ASSERT_EQ(store_->contents().size(), 1u);
  EXPECT_EQ(store_->contents().at("ai-api-key").first, "Quorvane AI translation API key");

  ASSERT_TRUE(main_call("delete_ai_api_key").ok());
  EXPECT_TRUE(store_->contents().empty());
  EXPECT_TRUE(main_call("delete_ai_api_key").ok()) << "removing nothing is no error";
  // Saving the empty text is how the page clears the key.
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-x"}}).ok());
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", ""}}).ok());
  EXPECT_TRUE(store_->contents().empty());
}

TEST_F(ApiKey, OnlyTheMainWindowIsAnswered) {
  build();
  ASSERT_TRUE(main_call("save_ai_api_key", {{"apiKey", "sk-kept"}}).ok());
  ASSERT_TRUE(app_->create_window(shell::WindowOptions{.label = "translation-popup"}).ok());
  auto popup = fake().page("translation-popup");
  for (const char* command : {"read_ai_api_key", "save_ai_api_key", "delete_ai_api_key"}) {
    auto answer = popup->call(command, {{"apiKey", "sk-stolen"}});
    EXPECT_EQ(answer.error_text(), std::string("command ") + command + " is only available to the main window");
  }
  EXPECT_EQ(store_->contents().at("ai-api-key").second, "sk-kept");
}

TEST_F(ApiKey, WithoutASecretServiceNothingIsKept) {
  build();
  store_->set_available(false);
  for (const char* command : {"read_ai_api_key", "save_ai_api_key", "delete_ai_api_key"}) {
    auto answer = main_call(command, {{"apiKey", "sk-nowhere"}});
    EXPECT_EQ(answer.error_text().rfind(platform::kNoSecretStore, 0), 0u) << command << ": " << answer.error_text();
  }
  platform::set_secret_store(nullptr);
  EXPECT_EQ(main_call("save_ai_api_key", {{"apiKey", "sk-nowhere"}}).error_text(), platform::kNoSecretStore);
  store_->set_available(true);
  EXPECT_TRUE(store_->contents().empty());
}

TEST_F(ApiKey, BadArgumentsAreRefusedBeforeTheStore) {
  build();
  EXPECT_FALSE(main_call("save_ai_api_key").ok());
  EXPECT_FALSE(main_call("save_ai_api_key", {{"apiKey", 7}}).ok());
  EXPECT_FALSE(main_call("save_ai_api_key", {{"apiKey", std::string(kMaxSecretBytes + 1, 'k')}}).ok());
  EXPECT_TRUE(store_->contents().empty());
}

}  // namespace
}  // namespace qv::secrets
