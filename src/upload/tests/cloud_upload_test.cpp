// The upload's checks, attempts and events, and the deletion, over the
// scripted transport.
#include "upload/cloud_upload.h"

#include <gtest/gtest.h>

#include "net/fake/fake_transport.h"

namespace qv::upload {
namespace {

using namespace std::chrono_literals;
using net::Failure;
using net::FailureKind;
using net::fake_response;

constexpr const char* kEndpoint = "https://upload.test/1/upload";
constexpr const char* kOkBody = R"({"data": {"url": "https://i.test/a.png", "delete_url": "https://del.test/a"}, "success": true})";
constexpr const char* kTimedOut = "Upload timed out. Please check your internet connection and try again.";
constexpr const char* kNoConnection =
    "Could not connect to upload server. Please check your internet connection or firewall settings.";

// Collects each progress payload and the single result of one upload.
struct UploadRun {
  std::vector<Json> events;
  std::optional<Result<UploadRecord>> result;
  // Gives placeholder text when there is no result or it succeeded, so failing assertions still
  // print something.
  std::string error() const { return result && !result->ok() ? result->error() : "(no error)"; }
};

class CloudUpload : public ::testing::Test {
 protected:
  UploadContext context(UploadRun& run) {
    UploadContext c;
    c.transport = transport_;
    c.config.endpoint = kEndpoint;
    c.config.ca_file = "/test/ca.pem";
    c.api_key = [this] { return key_; };
    // Runs the work inline and counts the calls, so the whole upload has finished by the time
    // upload() returns.
    c.run_blocking = [this](std::function<void()> work) {
      ++blocking_runs_;
      work();
    };
    c.unix_seconds = [] { return uint64_t{1700000000}; };
    c.progress = [&run](const Json& payload) { run.events.push_back(payload); };
    return c;
  }
  // The completion fails the test if it is called twice; the checks that follow rely on the fake
  // transport having answered by the time this returns.
  UploadRun upload(std::string data, std::string provider = "imgbb") {
    UploadRun run;
    upload_to_cloud(context(run), std::move(data), std::move(provider), [&](Result<UploadRecord> r) {
      EXPECT_FALSE(run.result.has_value()) << "answered twice";
      run.result = std::move(r);
    });
    return run;
  }

  std::shared_ptr<net::FakeTransport> transport_ = std::make_shared<net::FakeTransport>();
  std::string key_ = "0123456789abcdef0123456789abcdef";
  int blocking_runs_ = 0;
};

Json uploading() { return Json{{"status", "uploading"}, {"progress", 0}}; }
Json error_event(const std::string& m) { return Json{{"status", "error"}, {"message", m}}; }

// Each case gets a fresh transport with one success queued, so passing cases send exactly once and
// refused ones never build a client.
TEST_F(CloudUpload, SizeAndProviderAreCheckedFirstWithoutSending) {
  struct Case {
    size_t length;
    std::string provider;
    std::string error;  // "" passes the checks
  } cases[] = {
      {44739243, "imgbb", ""},
      {44739244, "imgbb", "Image too large: 32.0MB (max 32MB)"},
      {50000000, "imgbb", "Image too large: 35.8MB (max 32MB)"},
      {0, "imgbb", ""},
      {10, "ImgBB", "Unknown provider: ImgBB"},
      {10, "", "Unknown provider: "},
      {50000000, "ImgBB", "Image too large: 35.8MB (max 32MB)"},
  };
  // 44739243 characters estimate 33554432 bytes, exactly 32 MiB, and pass; 44739244 estimate
  // 33554433 and are refused, printed as 32.0MB; 50000000 estimate 37500000, printed as 35.8MB.
  // Provider names match case-sensitively, and the last case reports size because size is checked
  // first. A length of 0 passes both checks and is sent.
  for (const auto& c : cases) {
    transport_ = std::make_shared<net::FakeTransport>();
    transport_->push(fake_response(200, kOkBody));
    UploadRun run = upload(std::string(c.length, 'A'), c.provider);
    SCOPED_TRACE(std::to_string(c.length) + " " + c.provider);
    if (c.error.empty()) {
      ASSERT_TRUE(run.result && run.result->ok()) << run.error();
      ASSERT_EQ(transport_->sent().size(), 1u);
      // form[1] is the image field, and it carries the whole input.
      EXPECT_EQ(transport_->sent()[0].request.form[1].value->size(), c.length);
      EXPECT_EQ(run.events.front(), uploading());
    } else {
      EXPECT_EQ(run.error(), c.error);
      // A refused upload builds no client.
      EXPECT_TRUE(transport_->builds().empty());
      EXPECT_EQ(run.events, std::vector<Json>{error_event(c.error)});
    }
  }
}

TEST_F(CloudUpload, AClientThatCannotBeBuiltFailsAfterTheUploadingEvent) {
  // The build happens inside run_blocking, after the uploading event has been sent, so both events
  // appear.
  transport_->fail_build(Failure{FailureKind::Builder, {}});
  UploadRun run = upload("aGk=");
  EXPECT_EQ(run.error(), "Failed to create HTTP client: builder error");
  EXPECT_EQ(run.events, (std::vector<Json>{uploading(), error_event("Failed to create HTTP client: builder error")}));
}

TEST_F(CloudUpload, EachAttemptSendsKeyThenImageToTheEndpoint) {
  // The 503 forces one retry, so the per-request checks below cover two attempts.
  transport_->push(fake_response(503, "busy"));
  transport_->push(fake_response(200, kOkBody));
  UploadRun run = upload("aGVsbG8=");
  ASSERT_TRUE(run.result && run.result->ok()) << run.error();
  EXPECT_EQ(to_json(**run.result), (Json{{"url", "https://i.test/a.png"},
                                         {"delete_hash", "https://del.test/a"},
                                         {"provider", "imgbb"},
                                         {"timestamp", 1700000000}}));
  EXPECT_EQ(run.events, (std::vector<Json>{uploading(), Json{{"status", "complete"},
                                                             {"progress", 100},
                                                             {"url", "https://i.test/a.png"}}}));
  // One client for the call, with the upload's settings.
  ASSERT_EQ(transport_->builds().size(), 1u);
  EXPECT_EQ(transport_->builds()[0].user_agent, "Quorvane/1.0");
  // The context sets only the endpoint and CA file, so this is the config's default upload
  // timeout.
  EXPECT_EQ(transport_->builds()[0].timeout, 60s);
  EXPECT_EQ(transport_->builds()[0].ca_file, std::filesystem::path("/test/ca.pem"));
  // The key was read off the caller's thread.
  EXPECT_EQ(blocking_runs_, 1);
  // Every attempt sends the same two fields, key first and then image.
  for (const auto& sent : transport_->sent()) {
    EXPECT_EQ(sent.request.method, net::Method::Post);
    EXPECT_EQ(sent.request.url, kEndpoint);
    ASSERT_EQ(sent.request.form.size(), 2u);
    EXPECT_EQ(sent.request.form[0].name, "key");
    EXPECT_EQ(*sent.request.form[0].value, key_);
    EXPECT_EQ(sent.request.form[1].name, "image");
    EXPECT_EQ(*sent.request.form[1].value, "aGVsbG8=");
  }
}

TEST_F(CloudUpload, WithoutAStoredKeyTheKeyFieldIsEmpty) {
  // An empty key is still sent as the field, and the host's 400 is reported with its body.
  key_.clear();
  transport_->push(fake_response(400, R"({"error":{"message":"Invalid API v1 key."}})"));
  UploadRun run = upload("aGk=");
  EXPECT_EQ(run.error(), R"(ImgBB error 400 Bad Request: {"error":{"message":"Invalid API v1 key."}})");
  EXPECT_EQ(*transport_->sent()[0].request.form[0].value, "");
}

// The last outcome alone decides the message: "refused then time-outs" reports the time-out, and
// "time-out then 500" shows that network failures and server errors share the same three attempts.
// The 599 case leaves an empty reason before the colon, and replies that parse badly are never
// retried.
TEST_F(CloudUpload, AttemptsRetryServerErrorsAndNetworkFailuresOnly) {
  std::string u = kEndpoint;
  // fail builds a network failure for the endpoint, reply builds a plain-text reply, and cut
  // builds a 200 reply whose body broke off.
  auto fail = [&](FailureKind k) { return net::Outcome(Failure{k, u}); };
  auto reply = [](long status, std::string body = "the body") { return net::Outcome(fake_response(status, body, "text/plain")); };
  auto cut = [] {
    auto r = fake_response(200, "{\"succ");
    r.body_failed = true;
    return net::Outcome(r);
  };
  struct Case {
    std::string name;
    std::vector<net::Outcome> outcomes;
    size_t attempts;
    std::string error;  // "" for success
  } cases[] = {
      {"503 three times", {reply(503, "one"), reply(503, "two"), reply(503, "three")}, 3,
       "ImgBB error 503 Service Unavailable: three"},
      {"503 then 200", {reply(503), net::Outcome(fake_response(200, kOkBody))}, 2, ""},
      {"400 once", {reply(400)}, 1, "ImgBB error 400 Bad Request: the body"},
      {"599 has no reason phrase", {reply(599), reply(599), reply(599)}, 3, "ImgBB error 599 : the body"},
      {"302 not followed is a status error", {reply(302)}, 1, "ImgBB error 302 Found: the body"},
      {"three time-outs", {fail(FailureKind::Timeout), fail(FailureKind::Timeout), fail(FailureKind::Timeout)}, 3,
       kTimedOut},
      {"refused then time-outs", {fail(FailureKind::Connect), fail(FailureKind::Timeout), fail(FailureKind::Timeout)},
       3, kTimedOut},
      {"time-outs then refused", {fail(FailureKind::Timeout), fail(FailureKind::Timeout), fail(FailureKind::Connect)},
       3, kNoConnection},
      {"send failures", {fail(FailureKind::Send), fail(FailureKind::Send), fail(FailureKind::Send)}, 3,
       "Upload failed: error sending request for url (" + u + ")"},
      {"time-out then 500", {fail(FailureKind::Timeout), reply(500), reply(500, "last")}, 3,
       "ImgBB error 500 Internal Server Error: last"},
      {"a redirect failure is final", {fail(FailureKind::Redirect)}, 1,
       "Upload failed: error following redirect for url (" + u + ")"},
      {"an unusable endpoint is final", {fail(FailureKind::Builder)}, 1, "Upload failed: builder error"},
      {"a body cut short", {cut()}, 1, "Failed to parse response: request or response body error"},
      {"not the reply", {net::Outcome(fake_response(200, "<html></html>", "text/html"))}, 1,
       "Failed to parse response: error decoding response body"},
      {"success false", {net::Outcome(fake_response(200, R"({"success": false, "data": {"url": "u", "delete_url": "d"}})"))},
       1, "ImgBB API error: success=false"},
      {"success false without data", {net::Outcome(fake_response(200, R"({"success": false})"))}, 1,
       "Failed to parse response: error decoding response body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transport_ = std::make_shared<net::FakeTransport>();
    for (const auto& o : c.outcomes) transport_->push(o);
    UploadRun run = upload("aGk=");
    ASSERT_TRUE(run.result.has_value());
    // Attempts match the queued outcomes that were consumed, so no outcome beyond the deciding one
    // is sent.
    EXPECT_EQ(transport_->sent().size(), c.attempts);
    // The waits before attempts 2 and 3 are 1 s and 2 s; trimming to attempts - 1 expects none for
    // one attempt and both for three.
    std::vector<std::chrono::milliseconds> waits = {1s, 2s};
    waits.resize(c.attempts - 1);
    EXPECT_EQ(transport_->waits(), waits);
    if (c.error.empty()) {
      EXPECT_TRUE(run.result->ok()) << run.error();
      ASSERT_EQ(run.events.size(), 2u);
      EXPECT_EQ(run.events[1]["status"], "complete");
    } else {
      EXPECT_EQ(run.error(), c.error);
      // Exactly one error event, with the reply's text; nothing from retried
      // attempts.
      EXPECT_EQ(run.events, (std::vector<Json>{uploading(), error_event(c.error)}));
    }
  }
}

// An error body is converted by its declared charset, bytes invalid for it are replaced, a failed
// body adds no text, and a truncated body drops an incomplete trailing character.
TEST_F(CloudUpload, StatusErrorBodiesAreDecodedByTheirCharset) {
  auto latin = fake_response(400, "caf\xe9", "text/plain; charset=ISO-8859-1");
  EXPECT_EQ(status_error(latin), "ImgBB error 400 Bad Request: caf\xc3\xa9");
  auto broken = fake_response(400, "a\xff" "b", "text/plain");
  EXPECT_EQ(status_error(broken), "ImgBB error 400 Bad Request: a\xef\xbf\xbd" "b");
  auto unread = fake_response(502, "partial", "text/plain");
  unread.body_failed = true;
  EXPECT_EQ(status_error(unread), "ImgBB error 502 Bad Gateway: ");
  // A body cut at its limit does not end in half a character.
  auto cut = fake_response(500, "ab\xc3", "text/plain");
  cut.body_truncated = true;
  EXPECT_EQ(status_error(cut), "ImgBB error 500 Internal Server Error: ab");
}

class CloudDelete : public CloudUpload {
 protected:
  // Deletion sends no progress events, so the unused run must stay empty, and it must answer
  // before returning.
  Status remove(std::string link, std::string provider = "imgbb") {
    UploadRun unused;
    std::optional<Status> out;
    delete_cloud_upload(context(unused), std::move(link), std::move(provider), [&](Status s) { out = std::move(s); });
    EXPECT_TRUE(unused.events.empty());
    EXPECT_TRUE(out.has_value());
    return out.value_or(Err_text("(no answer)"));
  }
};

// Four outcomes are queued in order: a 200 succeeds whatever its body, a 404 fails with its text,
// and a time-out and a builder failure are prefixed "Delete failed" with no retry.
TEST_F(CloudDelete, OneGetOfTheLinkDecidesTheAnswer) {
  std::string link = "https://del.test/a/b";
  auto failed = [](const Status& s) { return s.ok() ? std::string("(ok)") : s.error(); };

  transport_->push(fake_response(200, "<html>deleted</html>", "text/html"));
  EXPECT_TRUE(remove(link).ok());
  transport_->push(fake_response(404, "gone", "text/plain"));
  EXPECT_EQ(failed(remove(link)), "ImgBB error 404 Not Found: gone");
  transport_->push(Failure{FailureKind::Timeout, link});
  EXPECT_EQ(failed(remove(link)), "Delete failed: error sending request for url (" + link + ")");
  transport_->push(Failure{FailureKind::Builder, ""});
  EXPECT_EQ(failed(remove("not a url")), "Delete failed: builder error");

  auto sent = transport_->sent();
  ASSERT_EQ(sent.size(), 4u);
  for (const auto& s : sent) {
    EXPECT_EQ(s.request.method, net::Method::Get);
    EXPECT_TRUE(s.request.form.empty());
    EXPECT_FALSE(s.request.body);
    // Each deletion uses the config's delete timeout, not the upload's.
    EXPECT_EQ(s.config.timeout, 30s);
    EXPECT_EQ(s.config.user_agent, "Quorvane/1.0");
  }
  EXPECT_EQ(sent[0].request.url, link);
  // No waits are scheduled, since deletion never retries.
  EXPECT_TRUE(transport_->waits().empty());
}

// Providers match exactly, and the check comes before any client is built; a build failure
// surfaces only for the known provider.
TEST_F(CloudDelete, OtherProvidersAreRefusedBeforeAnyClient) {
  for (std::string provider : {"ImgBB", ""}) {
    auto s = remove("https://del.test/a", provider);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "Delete not supported for this provider");
  }
  EXPECT_TRUE(transport_->builds().empty());
  transport_->fail_build(Failure{FailureKind::Builder, {}});
  EXPECT_EQ(remove("https://del.test/a").error(), "Failed to create HTTP client: builder error");
}

}  // namespace
}  // namespace qv::upload
