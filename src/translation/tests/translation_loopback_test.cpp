// Both translation paths through the real client: the web endpoint on a
// loopback HTTPS host with a CA made for this run, the chat-completions path
// over plain http (as local model servers speak it) and over HTTPS. The host
// logs each request, with its time, before it answers.
#include <gtest/gtest.h>

#include <future>

#include "net/curl_transport.h"
#include "net/tests/tls_test_server.h"
#include "translation/ai_translate.h"
#include "translation/web_translate.h"

namespace qv::translation {
namespace {

using namespace std::chrono_literals;

// The loopback server answers on an HTTPS port signed by a CA made for the run and on a plain
// port. The plain-http chat cases need that port, so SetUp fails early without it.
class Loopback : public net::testing::LoopbackHttpsTest {
 protected:
  void SetUp() override {
    LoopbackHttpsTest::SetUp();
    ASSERT_NE(server_->plain_port(), 0) << "the loopback server has no plain http port";
  }

  // The web host points at the HTTPS port and trusts only the run's CA file. Both paths get
  // 2-second timeouts so the stalling cases end quickly.
  TranslationContext context() {
    TranslationContext c;
    c.transport = transport_;
    c.config.web_host = "127.0.0.1:" + std::to_string(server_->port());
    c.config.ca_file = server_->ca_file();
    c.config.web_timeout = 2s;
    c.config.ai_timeout = 2s;
    return c;
  }
  Json web(const std::string& text, const std::string& target, TranslationContext c) {
    // The callback may run after translate_with_web_endpoint returns, so the future waits for the
    // value.
    std::promise<Json> done;
    translate_with_web_endpoint(c, text, target, [&](TranslationResult r) { done.set_value(to_json(r)); });
    return done.get_future().get();
  }
  Json web(const std::string& text, const std::string& target = "es") { return web(text, target, context()); }
  Json ai(const std::string& base, const std::string& key = "") {
    std::promise<Json> done;
    translate_with_ai(context(), "Hello", "es", AiProviderConfig{base, key, "m", std::nullopt},
                      [&](Result<TranslationResult> r) { done.set_value(r.ok() ? to_json(*r) : Json("rejected: " + r.error())); });
    return done.get_future().get();
  }
  // Returns only the requests logged after the given count, leaving out traffic logged earlier.
  std::vector<Json> since(size_t before) {
    auto all = server_->requests();
    return std::vector<Json>(all.begin() + static_cast<long>(before), all.end());
  }
  // The counter is static, so each name is new for the life of the process and no /seq/ path
  // repeats.
  static std::string unique(const std::string& name) {
    static int n = 0;
    return name + std::to_string(++n);
  }

  std::shared_ptr<net::Transport> transport_ = std::make_shared<net::CurlTransport>();
};

// The server echoes the target code and query text, which shows the form-encoded query decoding
// back to the original. The query "array" asks for the array-shaped reply.
TEST_F(Loopback, WebQueryIsFormEncodedInOrderWithTheBrowserAgent) {
  size_t before = server_->requests().size();
  Json r = web("a b&c=d/é+", "zh-Hans");
  EXPECT_EQ(r.dump(), R"({"success":true,"translatedText":"zh-CN:a b&c=d/é+","sourceLang":"en","targetLang":"zh-CN",)"
                      R"("provider":"google","error":null,"errorType":null})");
  auto got = since(before);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["method"], "GET");
  EXPECT_EQ(got[0]["path"], "/translate_a/single?client=gtx&sl=auto&tl=zh-CN&dt=t&dj=1&q=a+b%26c%3Dd%2F%C3%A9%2B");
  EXPECT_EQ(net::testing::header(got[0], "User-Agent"), kWebUserAgent);
  EXPECT_EQ(net::testing::header(got[0], "Authorization"), "");
  EXPECT_EQ(web("array")["translatedText"], "Bonjour");
}

// Each failure still serialises all seven keys with provider "google". The "big" reply fails while
// its body is read, and "stall" runs into the 2-second timeout.
TEST_F(Loopback, WebFailuresKeepAllSevenKeys) {
  struct Case {
    std::string q, error, code;
  } cases[] = {
      {"status-429", "Rate limited. Please wait a moment and try again.", "RATE_LIMIT"},
      {"status-503", "Google Translate returned status 503", "SERVER_ERROR"},
      {"status-204", "PARSE_ERROR: error decoding response body", "PARSE_ERROR"},
      {"html", "PARSE_ERROR: error decoding response body", "PARSE_ERROR"},
      {"big", "PARSE_ERROR: request or response body error", "PARSE_ERROR"},
      {"stall", "TIMEOUT", "TIMEOUT"},
  };
  for (const auto& c : cases) {
    Json r = web(c.q, "zh-Hant");
    EXPECT_EQ(r["error"], c.error) << c.q;
    EXPECT_EQ(r["errorType"], c.code) << c.q;
    EXPECT_EQ(r.size(), 7u);
    EXPECT_EQ(r["provider"], "google");
  }
  auto refused = context();
  refused.config.web_host = "127.0.0.1:" + std::to_string(net::testing::closed_loopback_port());
  EXPECT_EQ(web("hi", "es", refused)["errorType"], "CONNECTION_FAILED");
  // A certificate from a CA the client does not trust fails as either a connection or a network
  // error, and both codes are accepted.
  auto stranger = context();
  stranger.config.ca_file = server_->other_ca_file();
  Json r = web("hi", "es", stranger);
  EXPECT_TRUE(r["errorType"] == "CONNECTION_FAILED" || r["errorType"] == "NETWORK_ERROR") << r.dump();
  EXPECT_EQ(r["success"], false);
}

// The first base URL's trailing slash is dropped before "/chat/completions" is appended. Only the
// call with a key sends Authorization; the second, over HTTPS, sends none.
TEST_F(Loopback, AiSendsTheBodyAndTheKeyOnlyWhenThereIsOne) {
  size_t before = server_->requests().size();
  EXPECT_EQ(ai(server_->plain_url("/seq/" + unique("a") + "/chat/"), "sk-test")["translatedText"], "Hola");
  EXPECT_EQ(ai(server_->url("/seq/" + unique("a") + "/chat")), to_json(TranslationResult{
                                                                    true, "Hola", std::nullopt, "es", "ai",
                                                                    std::nullopt, std::nullopt}));
  auto got = since(before);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["method"], "POST");
  EXPECT_TRUE(got[0]["path"].get<std::string>().ends_with("/chat/chat/completions")) << got[0]["path"];
  EXPECT_EQ(net::testing::body(got[0]),
            chat_request_body("m", system_prompt(std::nullopt, "Spanish"), "Hello"));
  EXPECT_EQ(net::testing::header(got[0], "Content-Type"), "application/json");
  EXPECT_EQ(net::testing::header(got[0], "Authorization"), "Bearer sk-test");
  EXPECT_EQ(net::testing::header(got[1], "Authorization"), "");
}

// The server redirects this path to a localhost URL. The key goes with the first request but not
// with the redirected one.
TEST_F(Loopback, AiKeyDoesNotFollowARedirectToAnotherOrigin) {
  size_t before = server_->requests().size();
  EXPECT_EQ(ai(server_->plain_url("/to-localhost/seq/" + unique("r") + "/chat"), "sk-test")["translatedText"], "Hola");
  auto got = since(before);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(net::testing::header(got[0], "Authorization"), "Bearer sk-test");
  EXPECT_EQ(net::testing::header(got[1], "Authorization"), "");
}

// The steps after the unique name are answered one per request. Three 503s give three requests
// spaced at least about 0.3 s and 0.6 s apart, allowing a small margin below the 300 and 600 ms
// waits.
TEST_F(Loopback, AiRetriesOverloadAfterDoublingWaits) {
  size_t before = server_->requests().size();
  Json r = ai(server_->plain_url("/seq/" + unique("b") + "/503,503,503"));
  EXPECT_EQ(r["error"], "Max retries exceeded. Last error: Server error 503 Service Unavailable: retrying in 1200ms");
  auto got = since(before);
  ASSERT_EQ(got.size(), 3u);
  double first = got[1]["time"].get<double>() - got[0]["time"].get<double>();
  double second = got[2]["time"].get<double>() - got[1]["time"].get<double>();
  EXPECT_GE(first, 0.29);
  EXPECT_GE(second, 0.59);

  before = server_->requests().size();
  // One 503 followed by a chat answer succeeds after exactly two requests.
  EXPECT_EQ(ai(server_->plain_url("/seq/" + unique("c") + "/503,chat"))["translatedText"], "Hola");
  EXPECT_EQ(since(before).size(), 2u);
}

// Each status is followed by a chat step that a retry would reach, so a single logged request
// shows the status was not retried.
TEST_F(Loopback, AiFailuresThatAreNotRetried) {
  struct Case {
    std::string steps, error, code;
  } cases[] = {
      {"400", "Server error 400 Bad Request: body of 400", "SERVER_ERROR"},
      {"504", "Server error 504 Gateway Timeout: body of 504", "SERVER_ERROR"},
      {"401", "Invalid API key", "AUTH_ERROR"},
      {"402", "API quota exceeded", "QUOTA_EXCEEDED"},
      {"404", "Model 'm' not found", "MODEL_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    size_t before = server_->requests().size();
    Json r = ai(server_->plain_url("/seq/" + unique("d") + "/" + c.steps + ",chat"));
    EXPECT_EQ(r["error"], c.error);
    EXPECT_EQ(r["errorType"], c.code);
    EXPECT_EQ(since(before).size(), 1u) << c.steps;
  }
  // A closed port fails to connect and gets the server hint, and "/stall" ends as TIMEOUT after
  // the 2-second limit.
  Json refused = ai("http://127.0.0.1:" + std::to_string(net::testing::closed_loopback_port()) + "/v1");
  EXPECT_EQ(refused["errorType"], "CONNECTION_FAILED");
  EXPECT_TRUE(refused["error"].get<std::string>().ends_with(". Is the server running?"));
  EXPECT_EQ(ai(server_->plain_url("/stall"))["errorType"], "TIMEOUT");
}

// Unreadable chat bodies reject with the PARSE_ERROR prefix, while a body cut short rejects with
// the body error and no prefix.
TEST_F(Loopback, AiUnreadableAnswersReject) {
  for (const char* path : {"/json/chat-null", "/json/html"}) {
    std::string r = ai(server_->plain_url(path)).get<std::string>();
    EXPECT_TRUE(r.starts_with("rejected: PARSE_ERROR: Invalid response: ")) << r;
  }
  EXPECT_EQ(ai(server_->plain_url("/short")), "rejected: request or response body error");
}

}  // namespace
}  // namespace qv::translation
