// Both translation paths on the scripted transport: what each reply or
// failure becomes, what is sent, and how often.
#include <gtest/gtest.h>

#include "net/fake/fake_transport.h"
#include "translation/ai_translate.h"
#include "translation/web_translate.h"

namespace qv::translation {
namespace {

using namespace std::chrono_literals;
using net::FailureKind;

// Each helper builds a fresh context on transport_, so a test that replaces transport_ changes
// where the next call goes.
class Paths : public ::testing::Test {
 protected:
  TranslationContext context() {
    TranslationContext c;
    c.transport = transport_;
    c.config.web_host = "web.test";
    return c;
  }
  Json web(const std::string& text, const std::string& target) {
    Json out;
    // The scripted transport answers before translate_with_web_endpoint returns, which is why out
    // can be read straight after the call.
    translate_with_web_endpoint(context(), text, target, [&](TranslationResult r) { out = to_json(r); });
    return out;
  }
  Result<TranslationResult> ai(const std::string& text, const std::string& target, AiProviderConfig config) {
    std::optional<Result<TranslationResult>> out;
    translate_with_ai(context(), text, target, std::move(config), [&](Result<TranslationResult> r) { out = std::move(r); });
    // Dereferencing out relies on the scripted transport having run the callback before
    // translate_with_ai returns.
    return std::move(*out);
  }
  // The web path always yields a TranslationResult, but the AI path may yield a rejection instead.
  // ai_json turns a rejection into a "rejected: " string so one Json value can hold either
  // outcome. Its default config has a key and an HTTPS base.
  Json ai_json(AiProviderConfig config = {"https://ai.test/v1", "sk-1", "m", std::nullopt}) {
    auto r = ai("Hello", "es", std::move(config));
    return r.ok() ? to_json(*r) : Json("rejected: " + r.error());
  }
  // Builds the expected seven-key reply; nullptr gives a JSON null for an absent field.
  static Json result(bool success, Json text, Json source, Json target, Json provider, Json error, Json code) {
    return Json{{"success", success}, {"translatedText", text}, {"sourceLang", source}, {"targetLang", target},
                {"provider", provider}, {"error", error},      {"errorType", code}};
  }
  static Json chat(const std::string& content) {
    return Json{{"choices", Json::array({Json{{"message", Json{{"role", "assistant"}, {"content", content}}}}})}};
  }
  // Queues one scripted response, and each request the code sends takes the next queued entry.
  void push(long status, const std::string& body) { transport_->push(net::fake_response(status, body)); }

  std::shared_ptr<net::FakeTransport> transport_ = std::make_shared<net::FakeTransport>();
};

// The padded text is sent unchanged, its outer spaces becoming "+", and the target goes out as the
// mapped "zh-CN" in both the query and the reply. The request is one HTTPS-only GET with no extra
// headers, the browser user agent and a 15-second timeout.
TEST_F(Paths, WebRequestIsOneGetWithTheBrowserAgentAndTheMappedTarget) {
  push(200, R"({"sentences":[{"trans":"你好"}],"src":"en"})");
  EXPECT_EQ(web(" hello world ", "zh-Hans").dump(),
            result(true, "你好", "en", "zh-CN", "google", nullptr, nullptr).dump());
  auto sent = transport_->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.method, net::Method::Get);
  EXPECT_TRUE(sent[0].request.https_only);
  EXPECT_TRUE(sent[0].request.headers.empty());
  EXPECT_EQ(sent[0].request.url,
            "https://web.test/translate_a/single?client=gtx&sl=auto&tl=zh-CN&dt=t&dj=1&q=+hello+world+");
  EXPECT_EQ(sent[0].config.user_agent, kWebUserAgent);
  EXPECT_EQ(sent[0].config.timeout, 15s);
}

// Every web failure still comes back as a result with provider "google" and an error code. The
// target is the mapped "zh-CN" when a status was judged (429, 5xx, 301, or a readable 200 body).
// It stays "zh-Hans" when the body could not be decoded or no response came. A whitespace-only
// translation counts as success, while an empty one is EMPTY_RESULT and still reports the source.
TEST_F(Paths, WebFailuresAreResultsWithTheirCodes) {
  struct Case {
    std::optional<net::Outcome> outcome;  // none: the client cannot be built
    Json expected;
  } cases[] = {
      {net::fake_response(429, "slow down"),
       result(false, nullptr, nullptr, "zh-CN", "google", "Rate limited. Please wait a moment and try again.",
              "RATE_LIMIT")},
      {net::fake_response(503, "x"),
       result(false, nullptr, nullptr, "zh-CN", "google", "Google Translate returned status 503", "SERVER_ERROR")},
      {net::fake_response(301, ""),
       result(false, nullptr, nullptr, "zh-CN", "google", "Google Translate returned status 301", "SERVER_ERROR")},
      {net::fake_response(204, ""),
       result(false, nullptr, nullptr, "zh-Hans", "google", "PARSE_ERROR: error decoding response body",
              "PARSE_ERROR")},
      {net::fake_response(200, "<html></html>"),
       result(false, nullptr, nullptr, "zh-Hans", "google", "PARSE_ERROR: error decoding response body",
              "PARSE_ERROR")},
      {net::fake_response(200, R"({"sentences":[],"src":"ja"})"),
       result(false, nullptr, "ja", "zh-CN", "google", "Empty translation result", "EMPTY_RESULT")},
      {net::fake_response(200, R"({"sentences":[{"trans":"  "}]})"),
       result(true, "  ", nullptr, "zh-CN", "google", nullptr, nullptr)},
      {net::Failure{FailureKind::Timeout, "u"},
       result(false, nullptr, nullptr, "zh-Hans", "google", "TIMEOUT", "TIMEOUT")},
      {net::Failure{FailureKind::Connect, "u"},
       result(false, nullptr, nullptr, "zh-Hans", "google", "CONNECTION_FAILED", "CONNECTION_FAILED")},
      {net::Failure{FailureKind::Redirect, "u"},
       result(false, nullptr, nullptr, "zh-Hans", "google", "NETWORK_ERROR: error following redirect for url (u)",
              "NETWORK_ERROR")},
      {std::nullopt, result(false, nullptr, nullptr, "zh-Hans", "google", "Failed to create HTTP client: builder error",
                            "Failed to create HTTP client")},
  };
  for (auto& c : cases) {
    // A fresh transport per case keeps a leftover queued response from feeding the next case.
    transport_ = std::make_shared<net::FakeTransport>();
    if (c.outcome) transport_->push(*c.outcome);
    else transport_->fail_build(net::Failure{FailureKind::Builder, ""});
    EXPECT_EQ(web("hi", "zh-Hans").dump(), c.expected.dump());
    // No web failure is retried, so at most one request goes out per case.
    EXPECT_LE(transport_->sent().size(), 1u);
  }
  // A body that fails mid-read gives a different parse message from one that arrives whole but
  // cannot be decoded.
  net::Response cut = net::fake_response(200, "{\"sentences\"");
  cut.body_failed = true;
  transport_ = std::make_shared<net::FakeTransport>();
  transport_->push(cut);
  EXPECT_EQ(web("hi", "en")["error"], "PARSE_ERROR: request or response body error");
}

// The request is a JSON POST to the base URL with its trailing slashes dropped. It carries only
// the Bearer header and has a 30-second timeout. The "{target_lang}" prompt receives "Spanish",
// the name given for "es".
TEST_F(Paths, AiRequestCarriesTheBodyAndTheKeyOnly) {
  push(200, chat("Hola").dump());
  EXPECT_EQ(ai_json({"https://ai.test/v1//", "sk-1", "gpt", "To {target_lang}"}).dump(),
            result(true, "Hola", nullptr, "es", "ai", nullptr, nullptr).dump());
  auto sent = transport_->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.method, net::Method::Post);
  EXPECT_EQ(sent[0].request.url, "https://ai.test/v1/chat/completions");
  EXPECT_EQ(sent[0].request.content_type, "application/json");
  EXPECT_EQ(sent[0].request.headers, (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer sk-1"}}));
  EXPECT_EQ(*sent[0].request.body, chat_request_body("gpt", "To Spanish", "Hello"));
  EXPECT_EQ(sent[0].config.timeout, 30s);

  // With an empty key, no Authorization header is sent at all.
  push(200, chat("Hola").dump());
  (void)ai_json({"http://localhost:1234/v1", "", "m", std::nullopt});
  EXPECT_TRUE(transport_->sent().back().request.headers.empty());
}

TEST_F(Paths, AiKeyNeverGoesOverPlainHttpToAnotherMachine) {
  for (const char* base : {"http://192.168.1.5:11434/v1", "http://127.0.0.1.example/v1", "http://localhost@evil.example/v1"}) {
    EXPECT_EQ(ai_json({base, "sk-1", "m", std::nullopt})["errorType"], "NETWORK_ERROR") << base;
  }
  EXPECT_TRUE(transport_->sent().empty());
  for (const char* base : {"http://127.0.0.2:1/v1", "http://LOCALHOST:1/v1", "http://[::1]:1/v1"}) {
    push(200, chat("Hola").dump());
    EXPECT_EQ(ai_json({base, "sk-1", "m", std::nullopt})["success"], true) << base;
  }
  // With no key, plain http to a LAN host is allowed.
  push(200, chat("Hola").dump());
  EXPECT_EQ(ai_json({"http://192.168.1.5:11434/v1", "", "m", std::nullopt})["success"], true);
  // A key containing CR LF fails as a builder error and sends nothing. That leaves four requests:
  // the three loopback ones and the keyless one.
  EXPECT_EQ(ai_json({"https://ai.test/v1", "sk-1\r\nX-Other: 1", "m", std::nullopt})["error"],
            "Network error: builder error");
  EXPECT_EQ(transport_->sent().size(), 4u);
}

// 401, 402 and 404 map to their own codes, and 400 and 504 are general server errors, each after
// one request. 429, 500, 503 and 529 are retried: three attempts in all, with waits of 300 then
// 600 ms. They end as RATE_LIMIT, and the message quotes the next wait, 1200 ms, which is never
// taken.
TEST_F(Paths, AiStatusesBecomeTheirCodesAndOnlyOverloadIsRetried) {
  struct Case {
    std::vector<long> statuses;
    std::string error;
    std::string code;
    std::vector<std::chrono::milliseconds> waits;
  } cases[] = {
      {{401}, "Invalid API key", "AUTH_ERROR", {}},
      {{402}, "API quota exceeded", "QUOTA_EXCEEDED", {}},
      {{404}, "Model 'm' not found", "MODEL_NOT_FOUND", {}},
      {{400}, "Server error 400 Bad Request: body", "SERVER_ERROR", {}},
      {{504}, "Server error 504 Gateway Timeout: body", "SERVER_ERROR", {}},
      {{503, 503, 503},
       "Max retries exceeded. Last error: Server error 503 Service Unavailable: retrying in 1200ms",
       "RATE_LIMIT",
       {300ms, 600ms}},
      {{429, 500, 529},
       "Max retries exceeded. Last error: Server error 529 <unknown status code>: retrying in 1200ms",
       "RATE_LIMIT",
       {300ms, 600ms}},
  };
  for (const auto& c : cases) {
    transport_ = std::make_shared<net::FakeTransport>();
    for (long s : c.statuses) push(s, "body");
    // The default config's model "m" is what the 404 message names.
    Json r = ai_json();
    EXPECT_EQ(r["error"], c.error);
    EXPECT_EQ(r["errorType"], c.code);
    EXPECT_EQ(r["provider"], "ai");
    EXPECT_EQ(transport_->sent().size(), c.statuses.size());
    EXPECT_EQ(transport_->waits(), c.waits);
  }
  // One overload followed by success waits once, 300 ms, and returns the translation.
  push(503, "busy");
  push(200, chat("Hola").dump());
  EXPECT_EQ(ai_json()["translatedText"], "Hola");
  EXPECT_EQ(transport_->waits().back(), 300ms);
}

// A transport failure ends the call at once: the queued 200 reply stays unread and exactly one
// request is recorded. Each failure kind keeps its own message and code.
TEST_F(Paths, AiTransportFailuresEndAtOnce) {
  struct Case {
    FailureKind kind;
    std::string error;
    std::string code;
  } cases[] = {
      {FailureKind::Timeout, "Connection timeout: error sending request for url (u)", "TIMEOUT"},
      {FailureKind::Connect, "Connection failed: error sending request for url (u). Is the server running?",
       "CONNECTION_FAILED"},
      {FailureKind::Send, "Network error: error sending request for url (u)", "NETWORK_ERROR"},
      {FailureKind::Builder, "Network error: builder error", "NETWORK_ERROR"},
  };
  for (const auto& c : cases) {
    transport_ = std::make_shared<net::FakeTransport>();
    transport_->push(net::Failure{c.kind, "u"});
    push(200, chat("never read").dump());
    Json r = ai_json();
    EXPECT_EQ(r["error"], c.error);
    EXPECT_EQ(r["errorType"], c.code);
    EXPECT_EQ(transport_->sent().size(), 1u);
  }
}

// An empty choices list, or an answer that cleans down to nothing, is an error result rather than
// a rejection.
TEST_F(Paths, AiAnswersThatCannotBeReadRejectOrFail) {
  push(200, R"({"choices":[]})");
  EXPECT_EQ(ai_json()["error"], "No translation in response");
  push(200, chat("```\n```").dump());
  EXPECT_EQ(ai_json()["error"], "AI returned empty translation");
  push(200, chat("\"\"").dump());
  EXPECT_EQ(ai_json()["errorType"], "EMPTY_RESULT");

  // These bodies are rejected with a PARSE_ERROR prefix instead of becoming a result: null
  // content, a non-JSON body, a choice without a message, trailing text after the JSON, or a body
  // without choices.
  for (const char* body : {R"({"choices":[{"message":{"content":null}}]})", "not json", R"({"choices":[{}]})",
                           R"({"choices":[{"message":{"content":"a"}}]} x)", R"({"object":"x"})"}) {
    push(200, body);
    std::string r = ai_json().get<std::string>();
    EXPECT_TRUE(r.starts_with("rejected: PARSE_ERROR: Invalid response: ")) << body << " -> " << r;
  }
  // A body that fails mid-read and a client that cannot be built are also rejections, but without
  // the PARSE_ERROR prefix.
  net::Response cut = net::fake_response(200, R"({"choices":)");
  cut.body_failed = true;
  transport_->push(cut);
  EXPECT_EQ(ai_json(), "rejected: request or response body error");
  transport_->fail_build(net::Failure{FailureKind::Builder, ""});
  EXPECT_EQ(ai_json(), "rejected: Failed to create HTTP client: builder error");
}

}  // namespace
}  // namespace qv::translation
