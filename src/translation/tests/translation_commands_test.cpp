// The translation and popup commands through the command table on the fake
// shell: argument refusals, the input checks, the reply's seven keys, the
// connection test's reply, and the popup window's options and memory.
#include <gtest/gtest.h>

#include "app/state/translation_popup_state.h"
#include "app/tests/app_fixture.h"
#include "net/fake/fake_transport.h"
#include "platform/fake/screen_fake.h"
#include "translation/translation_commands.h"

namespace qv::translation {
namespace {

// Each test runs on a shell with one 1920 by 1080 primary monitor, the cursor at (10, 10), and
// translation services bound to the scripted transport.
class Commands : public app::testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    auto services = std::make_shared<TranslationContext>();
    services->transport = transport_;
    services->config.web_host = "web.test";
    // The services are set through a free function rather than held by the fixture, so TearDown
    // resets them to nullptr.
    set_translation_services(services);
    screen_->set_monitors({{1, "A", 0, 0, 1920, 1080, true}});
    screen_->set_toolkit_monitors({{"A", 0, 0, 1920, 1080, 1.0}});
    screen_->set_toolkit_primary(std::optional<platform::ToolkitMonitor>(platform::ToolkitMonitor{"A", 0, 0, 1920, 1080, 1.0}));
    screen_->set_cursor(platform::CursorPosition{10, 10});
    // The scripted screen is registered as the ScreenService that the popup command reads monitors
    // and the cursor from.
    build([&](shell::Builder& b) { b.manage<platform::ScreenService>(screen_); });
    fake().pump();
  }
  void TearDown() override {
    AppFixture::TearDown();
    set_translation_services(nullptr);
  }
  // Invokes a command from the main page and pumps the shell until it answers, returning either a
  // value or a rejection.
  shell::fake::FakeAnswer call(const std::string& command, Json args) {
    auto c = fake().page("main")->invoke(command, std::move(args));
    fake().pump_until([&] { return c->answered(); });
    return c->answer();
  }
  // Popup rejections become "error: " strings so both outcomes compare as Json.
  Json popup(Json region) {
    auto a = call("show_translation_popup", std::move(region));
    return a.ok() ? a.value : Json("error: " + a.error_text());
  }
  // The exception thrown while the popup state's lock is held unwinds through the guard, leaving
  // the mutex poisoned. A later popup call reports this with the exception text "inside".
  void poison() {
    try {
      auto guard = app_->state<app::TranslationPopupState>()->mutex.lock();
      throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
  }

  std::shared_ptr<net::FakeTransport> transport_ = std::make_shared<net::FakeTransport>();
  std::shared_ptr<platform::FakeScreen> screen_ = std::make_shared<platform::FakeScreen>();
};

// Every case ends before any request is sent. Malformed arguments are refused as error text, and
// failed input checks come back as a full reply with success false. A missing provider, an unknown
// one such as upper-case "FREE", or "ai" with a null config gives NO_PROVIDER. A malformed
// aiConfig is refused even when no provider is named. detect_language answers null for real text
// and rejects blank text.
TEST_F(Commands, ArgumentsAndInputChecksSendNothing) {
  struct Case {
    const char* command;
    Json args;
    std::string answer;  // the reply as JSON text, or the rejection
  } cases[] = {
      {"translate_text", {{"targetLang", "en"}},
       "invalid args `text` for command `translate_text`: command translate_text missing required key text"},
      {"translate_text", {{"text", "hi"}, {"targetLang", "en"}, {"aiConfig", {{"baseUrl", "b"}, {"model", "m"}}}},
       "invalid args `aiConfig` for command `translate_text`: missing field `apiKey`"},
      {"translate_text", {{"text", " \n\xE3\x80\x80"}, {"targetLang", "zh-Hans"}, {"provider", "free"}},
       R"({"success":false,"translatedText":null,"sourceLang":null,"targetLang":"zh-Hans","provider":null,)"
       R"("error":"Input text is empty","errorType":"INVALID_INPUT"})"},
      {"translate_text", {{"text", "hi"}, {"targetLang", "en"}, {"provider", "ai"}, {"aiConfig", nullptr}},
       R"({"success":false,"translatedText":null,"sourceLang":null,"targetLang":"en","provider":null,)"
       R"("error":"NO_PROVIDER","errorType":"NO_PROVIDER"})"},
      {"translate_text", {{"text", "hi"}, {"targetLang", "en"}, {"provider", "FREE"}},
       R"({"success":false,"translatedText":null,"sourceLang":null,"targetLang":"en","provider":null,)"
       R"("error":"NO_PROVIDER","errorType":"NO_PROVIDER"})"},
      {"translate_text", {{"text", "hi"}, {"targetLang", "en"}},
       R"({"success":false,"translatedText":null,"sourceLang":null,"targetLang":"en","provider":null,)"
       R"("error":"NO_PROVIDER","errorType":"NO_PROVIDER"})"},
      {"test_ai_connection", {{"config", {{"baseUrl", ""}, {"apiKey", ""}, {"model", "m"}}}},
       R"({"success":false,"message":"Base URL and Model are required","translatedText":null})"},
      {"test_ai_connection", Json::object(),
       "invalid args `config` for command `test_ai_connection`: command test_ai_connection missing required key config"},
      {"detect_language", {{"text", "a"}}, "null"},
      {"detect_language", {{"text", "   "}}, "INVALID_INPUT"},
      {"detect_language", {{"text", "\n"}}, "INVALID_INPUT"},
  };
  for (const auto& c : cases) {
    auto a = call(c.command, c.args);
    // A rejection is compared by its text and a value by its JSON dump, so one expected string
    // covers both.
    EXPECT_EQ(a.ok() ? a.value.dump() : a.error_text(), c.answer) << c.command << " " << c.args.dump();
  }
  EXPECT_TRUE(transport_->sent().empty());
}

// Under "free" the aiConfig is ignored and the web path answers. Under "ai" the same config, extra
// key accepted, drives the chat path. A rejection from that path surfaces as the command's error.
TEST_F(Commands, AiConfigIsUsedOnlyWithTheAiProvider) {
  transport_->push(net::fake_response(200, R"({"sentences":[{"trans":"Hallo"}],"src":"en"})"));
  Json config = {{"baseUrl", "https://ai.test/v1"}, {"apiKey", "k"}, {"model", "m"}, {"extra", 1}};
  auto web = call("translate_text", {{"text", "hi"}, {"targetLang", "de"}, {"provider", "free"}, {"aiConfig", config}});
  EXPECT_EQ(web.value["provider"], "google");
  transport_->push(net::fake_response(200, R"({"choices":[{"message":{"content":"Hola"}}]})"));
  auto ai = call("translate_text", {{"text", "hi"}, {"targetLang", "es"}, {"provider", "ai"}, {"aiConfig", config}});
  EXPECT_EQ(ai.value.dump(), R"({"success":true,"translatedText":"Hola","sourceLang":null,"targetLang":"es",)"
                             R"("provider":"ai","error":null,"errorType":null})");
  transport_->push(net::fake_response(200, "not json"));
  auto rejected = call("translate_text", {{"text", "hi"}, {"targetLang", "es"}, {"provider", "ai"}, {"aiConfig", config}});
  EXPECT_TRUE(rejected.error_text().starts_with("PARSE_ERROR: Invalid response: ")) << rejected.error_text();
}

// The connection test translates "Hello" into Spanish with the configured model and names the
// model on success. A 401 becomes a reply with success false and the mapped message, not a command
// error.
TEST_F(Commands, ConnectionTestReportsTheModelOrTheFailure) {
  Json config = {{"baseUrl", "https://ai.test/v1"}, {"apiKey", ""}, {"model", "gpt"}, {"systemPrompt", nullptr}};
  transport_->push(net::fake_response(200, R"({"choices":[{"message":{"content":"Hola"}}]})"));
  EXPECT_EQ(call("test_ai_connection", {{"config", config}}).value.dump(),
            R"({"success":true,"message":"Connected! Using model: gpt","translatedText":"Hola"})");
  EXPECT_NE(transport_->sent().back().request.body->find("to Spanish."), std::string::npos);
  EXPECT_NE(transport_->sent().back().request.body->find(R"({"role":"user","content":"Hello"})"), std::string::npos);
  transport_->push(net::fake_response(401, ""));
  EXPECT_EQ(call("test_ai_connection", {{"config", config}}).value.dump(),
            R"({"success":false,"message":"Invalid API key","translatedText":null})");
}

// x 30 is the region's centre, 100 + 150, less half the 440 width. y 262 is 12 pixels below the
// region's bottom edge at 250. The window opens without focus, frame or shadow, stays on top and
// is kept out of the taskbar.
TEST_F(Commands, PopupOpensUnfocusedBesideTheRegionAndIsReplaced) {
  Json region = {{"regionX", 100}, {"regionY", 200}, {"regionWidth", 300}, {"regionHeight", 50}};
  EXPECT_EQ(popup(region), nullptr);
  auto first = fake().window("translation-popup");
  ASSERT_NE(first, nullptr);
  auto o = first->options();
  EXPECT_EQ(o.url, "translation-popup.html");
  EXPECT_EQ(o.title, "");
  EXPECT_EQ(o.position->x, 30);
  EXPECT_EQ(o.position->y, 262);
  EXPECT_EQ(o.size.width, 440);
  EXPECT_EQ(o.size.height, 450);
  EXPECT_EQ(o.min_size->width, 420);
  EXPECT_EQ(o.max_size->height, 900);
  EXPECT_FALSE(o.decorations || o.shadow || o.focus);
  EXPECT_TRUE(o.resizable && o.visible && o.transparent && o.always_on_top && o.skip_taskbar && o.sticky && o.focusable);

  // What the window reports before and at its placement is not the user's
  // move; a later move is.
  first->user_move({0, 0});
  first->user_move({30, 262});
  first->user_resize({1, 1});
  first->user_resize({440, 450});
  // Showing the popup again closes the first window and opens a new one at the computed spot,
  // since no user move or resize was recorded.
  region["loading"] = nullptr;
  EXPECT_EQ(popup(region), nullptr);
  EXPECT_FALSE(first->alive());
  auto second = fake().window("translation-popup");
  EXPECT_EQ(second->options().position->x, 30);
  second->user_move({30, 262});
  second->user_resize({440, 450});
  // These changes come after the placement report, so they are remembered.
  second->user_move({500, 300});
  second->user_resize({1000, 100});
  region["loading"] = true;
  EXPECT_EQ(popup(region), nullptr);
  // The third popup reuses the remembered position and ignores the region. The remembered 1000 by
  // 100 size comes back as 800 by 200, so it is bounded before reuse.
  auto third = fake().window("translation-popup")->options();
  EXPECT_EQ(third.position->x, 500);
  EXPECT_EQ(third.position->y, 300);
  EXPECT_EQ(third.size.width, 800);
  EXPECT_EQ(third.size.height, 200);

  // Without a region: centred on the cursor's monitor, whatever was remembered.
  EXPECT_EQ(popup({{"regionX", 0}, {"regionY", 0}, {"regionWidth", 0}, {"regionHeight", 0}}), nullptr);
  // 560 is (1920 - 800) / 2: the remembered width centred on the cursor's monitor.
  EXPECT_EQ(fake().window("translation-popup")->options().position->x, 560);

  // Closing removes the window once the shell pumps, and closing again with no window still
  // answers null.
  EXPECT_EQ(call("close_translation_popup", Json::object()).value, nullptr);
  fake().pump();
  EXPECT_EQ(fake().window("translation-popup"), nullptr);
  EXPECT_EQ(call("close_translation_popup", Json::object()).value, nullptr);
}

// A negative width is refused while arguments are read, and a monitor failure is passed on as its
// message. A poisoned popup lock is reported, not ignored. None of these creates a window.
TEST_F(Commands, PopupFailuresCreateNoWindow) {
  Json region = {{"regionX", 100}, {"regionY", 200}, {"regionWidth", 300}, {"regionHeight", 50}};
  EXPECT_EQ(popup({{"regionX", 1}, {"regionY", 1}, {"regionWidth", -1}, {"regionHeight", 1}}),
            "error: invalid args `regionWidth` for command `show_translation_popup`: invalid value: integer `-1`, "
            "expected u32");
  screen_->fail(platform::ScreenOp::Monitors, "display gone");
  EXPECT_EQ(popup(region), "error: display gone");
  // Clearing the failure leaves the poisoned lock as the only cause for the next case.
  screen_->clear_failure(platform::ScreenOp::Monitors);
  poison();
  EXPECT_EQ(popup(region), "error: poisoned lock: another task failed inside");
  EXPECT_EQ(fake().window("translation-popup"), nullptr);
}

}  // namespace
}  // namespace qv::translation
