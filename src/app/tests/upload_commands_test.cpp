// The upload commands through the command table on the fake shell: argument
// refusals before anything runs, the progress events the pages hear, and the
// history round trip.
#include <gtest/gtest.h>

#include <fstream>

#include "app/tests/app_fixture.h"
#include "net/fake/fake_transport.h"
#include "upload/upload_services.h"

namespace qv::app {
namespace {

class UploadCommands : public testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The services use the fake transport, a fixed key, the fixture's data folder and a clock
    // fixed at 1700000000 seconds. They are installed before build(), so they are in place when
    // the application is built.
    auto services = std::make_shared<upload::UploadServices>();
    services->transport = transport_;
    services->config.endpoint = "https://upload.test/1/upload";
    services->api_key = [] { return std::string("k"); };
    services->data_dir = [this]() -> Result<std::filesystem::path> { return data_dir(); };
    services->unix_seconds = [] { return uint64_t{1700000000}; };
    upload::set_upload_services(services);
    build();
  }
  void TearDown() override {
    AppFixture::TearDown();
    // Uninstalled after the fixture is torn down, so a later test cannot reach this transport.
    upload::set_upload_services(nullptr);
  }
  std::vector<Json> progress() {
    std::vector<Json> out;
    // The payloads of "upload-progress" events heard by the main page, in the order they arrived.
    for (const auto& e : fake().page("main")->received("upload-progress")) out.push_back(e.payload);
    return out;
  }

  // Shared with the services, so the test can queue responses and inspect the requests built.
  std::shared_ptr<net::FakeTransport> transport_ = std::make_shared<net::FakeTransport>();
};

// Every case fails at argument decoding. Timestamps must be unsigned integers, so -1 and 1.5 are
// both refused, while an empty base64Data string decodes and the null provider is what fails.
TEST_F(UploadCommands, UnreadableArgumentsAreRefusedBeforeAnythingRuns) {
  auto page = fake().page("main");
  struct Case {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"upload_to_cloud", {{"provider", "imgbb"}},
       "invalid args `base64Data` for command `upload_to_cloud`: command upload_to_cloud missing required key "
       "base64Data"},
      {"upload_to_cloud", {{"base64Data", 5}, {"provider", "imgbb"}},
       "invalid args `base64Data` for command `upload_to_cloud`: invalid type: integer `5`, expected a string"},
      {"upload_to_cloud", {{"base64Data", ""}, {"provider", nullptr}},
       "invalid args `provider` for command `upload_to_cloud`: invalid type: null, expected a string"},
      {"delete_cloud_upload", {{"provider", "imgbb"}},
       "invalid args `deleteHash` for command `delete_cloud_upload`: command delete_cloud_upload missing required "
       "key deleteHash"},
      {"add_upload_history", {{"record", {{"url", "u"}, {"provider", "imgbb"}}}},
       "invalid args `record` for command `add_upload_history`: missing field `timestamp`"},
      {"add_upload_history", {{"record", {{"url", "u"}, {"provider", "imgbb"}, {"timestamp", -1}}}},
       "invalid args `record` for command `add_upload_history`: invalid value: integer `-1`, expected u64"},
      {"add_upload_history", {{"record", {{"url", "u"}, {"provider", "imgbb"}, {"timestamp", 1.5}}}},
       "invalid args `record` for command `add_upload_history`: invalid type: floating point `1.5`, expected u64"},
  };
  // After all refusals there is no progress event, no transport request and no history file.
  for (const auto& c : cases) EXPECT_EQ(page->invoke(c.command, c.args)->wait().error_text(), c.error) << c.command;
  EXPECT_TRUE(progress().empty());
  EXPECT_TRUE(transport_->builds().empty());
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "upload-history.json"));
}

TEST_F(UploadCommands, AnUploadAnswersItsRecordAfterTheEvents) {
  // The host's delete_url becomes delete_hash in the record. The timestamp comes from
  // unix_seconds, not from the response.
  transport_->push(net::fake_response(200, R"({"success": true, "data": {"url": "u", "delete_url": "d"}})"));
  auto answer = fake().page("main")->invoke("upload_to_cloud", {{"base64Data", "aGk="}, {"provider", "imgbb"}})->wait();
  ASSERT_TRUE(answer.ok()) << answer.value.dump();
  EXPECT_EQ(answer.value.dump(), R"({"url":"u","delete_hash":"d","provider":"imgbb","timestamp":1700000000})");
  // Progress goes from "uploading" at 0 to "complete" at 100 with the url, and only then is the
  // record answered.
  EXPECT_EQ(progress(), (std::vector<Json>{Json{{"status", "uploading"}, {"progress", 0}},
                                           Json{{"status", "complete"}, {"progress", 100}, {"url", "u"}}}));

  // An unknown provider passes decoding but fails in the upload. It is answered as an error, and
  // an error event with the same message is the last one emitted.
  auto refused = fake().page("main")->invoke("upload_to_cloud", {{"base64Data", ""}, {"provider", "x"}})->wait();
  EXPECT_EQ(refused.error_text(), "Unknown provider: x");
  EXPECT_EQ(progress().back(), (Json{{"status", "error"}, {"message", "Unknown provider: x"}}));
}

TEST_F(UploadCommands, HistoryRoundTrip) {
  auto page = fake().page("main");
  EXPECT_EQ(page->invoke("get_upload_history")->wait().value, Json::array());
  // The unknown "extra" field is accepted and dropped. The missing delete_hash comes back as null,
  // with fields in the order url, delete_hash, provider, timestamp.
  Json record = {{"timestamp", 3}, {"provider", "imgbb"}, {"url", "u"}, {"extra", 1}};
  auto added = page->invoke("add_upload_history", {{"record", record}})->wait();
  ASSERT_TRUE(added.ok()) << added.error_text();
  EXPECT_EQ(added.value, nullptr);
  EXPECT_EQ(page->invoke("get_upload_history")->wait().value.dump(),
            R"([{"url":"u","delete_hash":null,"provider":"imgbb","timestamp":3}])");
  EXPECT_EQ(page->invoke("clear_upload_history")->wait().value, nullptr);
  EXPECT_EQ(page->invoke("get_upload_history")->wait().value, Json::array());
}

}  // namespace
}  // namespace qv::app
