// Uploads and deletions through the real client to a loopback HTTPS host
// whose CA is made for this run; the host logs what it received and when.
#include <gtest/gtest.h>

#include <future>

#include "net/curl_transport.h"
#include "net/tests/tls_test_server.h"
#include "upload/cloud_upload.h"

namespace qv::upload {
namespace {

using namespace std::chrono_literals;
using net::testing::LoopbackHttpsTest;

// Fixed texts that timeouts and failed connections must map to, whatever libcurl reports.
constexpr const char* kTimedOut = "Upload timed out. Please check your internet connection and try again.";
constexpr const char* kNoConnection =
    "Could not connect to upload server. Please check your internet connection or firewall settings.";
// The key must appear verbatim in the first form part and never in a delete request.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// server_ is the base fixture's loopback host, which logs each request with its path, method,
// headers, body length and arrival time.
class UploadLoopback : public LoopbackHttpsTest {
 protected:

  // Work runs at once on the calling thread, the clock is fixed at 42, only this run's CA is
  // trusted, and progress events are collected into events when one is passed.
  UploadContext context(const std::string& path, std::vector<Json>* events = nullptr) {
    UploadContext c;
    c.transport = transport_;
    c.config.endpoint = server_->url(path);
    c.config.ca_file = server_->ca_file();
    c.config.upload_timeout = 15s;
    c.config.delete_timeout = 15s;
    c.api_key = [] { return std::string(kKey); };
    c.run_blocking = [](std::function<void()> work) { work(); };
    c.unix_seconds = [] { return uint64_t{42}; };
    c.progress = [events](const Json& e) {
      if (events) events->push_back(e);
    };
    return c;
  }
  // upload_to_cloud answers through a callback, and the promise turns it into a blocking call; the
  // default data is base64 text, which is sent as it is.
  Result<UploadRecord> upload(UploadContext c, std::string data = "aGVsbG8=") {
    std::promise<Result<UploadRecord>> done;
    upload_to_cloud(c, std::move(data), "imgbb", [&](Result<UploadRecord> r) { done.set_value(std::move(r)); });
    return done.get_future().get();
  }
  Result<UploadRecord> upload(const std::string& path) { return upload(context(path)); }
  Status remove(UploadContext c, std::string link) {
    std::promise<Status> done;
    delete_cloud_upload(c, std::move(link), "imgbb", [&](Status s) { done.set_value(std::move(s)); });
    return done.get_future().get();
  }
  // The requests logged since `before` whose path is `path`.
  std::vector<Json> received(size_t before, const std::string& path) {
    std::vector<Json> out;
    auto all = server_->requests();
    for (size_t i = before; i < all.size(); ++i)
      if (all[i]["path"] == path) out.push_back(all[i]);
    return out;
  }
  // Maps success to "(uploaded)" so each case compares a single string.
  static std::string error(const Result<UploadRecord>& r) { return r.ok() ? "(uploaded)" : r.error(); }

  std::shared_ptr<net::Transport> transport_ = std::make_shared<net::CurlTransport>();
};

// Pins the wire form: one POST with the fixed User-Agent, a Content-Length equal to the bytes
// received, no Expect header, and a multipart body of exactly two parts, key then image, followed
// by two progress events.
TEST_F(UploadLoopback, TheHostReceivesTwoPlainTextParts) {
  std::vector<Json> events;
  size_t before = server_->requests().size();
  auto r = upload(context("/ok/upload", &events), "aGVsbG8gd29ybGQ=");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->url, "https://i.example/a.png");
  EXPECT_EQ(r->delete_hash, "https://example/del/a");
  EXPECT_EQ(events.size(), 2u);
  auto seen = received(before, "/ok/upload");
  ASSERT_EQ(seen.size(), 1u);
  const Json& req = seen[0];
  EXPECT_EQ(req["method"], "POST");
  EXPECT_EQ(net::testing::header(req, "User-Agent"), "Quorvane/1.0");
  EXPECT_EQ(net::testing::header(req, "Content-Length"), std::to_string(req["length"].get<size_t>()));
  EXPECT_EQ(net::testing::header(req, "Expect"), "");
  std::string type = net::testing::header(req, "Content-Type");
  // "boundary=" is 9 characters long, so the substring after it is the boundary value itself.
  std::string boundary = type.substr(type.find("boundary=") + 9);
  EXPECT_EQ(net::testing::body(req),
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" + kKey + "\r\n--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"image\"\r\n\r\naGVsbG8gd29ybGQ=\r\n--" + boundary +
                "--\r\n");
}

// Three 503s give three attempts, with waits of about 1 s and then 2 s; the upper bounds leave
// room for scheduling delay.
TEST_F(UploadLoopback, ServerErrorsAreRetriedAfterOneAndTwoSeconds) {
  size_t before = server_->requests().size();
  auto r = upload("/seq/retry503/503,503,503");
  EXPECT_EQ(error(r), "ImgBB error 503 Service Unavailable: body of 503");
  auto seen = received(before, "/seq/retry503/503,503,503");
  ASSERT_EQ(seen.size(), 3u);
  double first_gap = seen[1]["time"].get<double>() - seen[0]["time"].get<double>();
  double second_gap = seen[2]["time"].get<double>() - seen[1]["time"].get<double>();
  EXPECT_GE(first_gap, 0.95);
  EXPECT_LT(first_gap, 1.9);
  EXPECT_GE(second_gap, 1.95);
  EXPECT_LT(second_gap, 2.9);
  // Every attempt is a new body with a boundary of its own.
  EXPECT_NE(net::testing::header(seen[0], "Content-Type"), net::testing::header(seen[1], "Content-Type"));
  EXPECT_NE(net::testing::header(seen[1], "Content-Type"), net::testing::header(seen[2], "Content-Type"));
}

// A 503 then success succeeds on the second try; a 400 is not retried; a 599 is retried like a 5xx
// and, with no reason phrase, leaves nothing after the code; every malformed reply shares one
// parse message; /loop's 11 requests are the first one plus ten redirects; a closed connection is
// retried like a server error.
TEST_F(UploadLoopback, OutcomesOfTheHostsReplies) {
  std::string port = std::to_string(server_->port());
  struct Case {
    std::string path;
    size_t requests;
    std::string error;
  } cases[] = {
      {"/seq/then200/503,ok", 2, "(uploaded)"},
      {"/seq/once400/400,ok", 1, "ImgBB error 400 Bad Request: body of 400"},
      {"/seq/s599/599", 3, "ImgBB error 599 : body of 599"},
      {"/json/html", 1, "Failed to parse response: error decoding response body"},
      {"/json/trailing", 1, "Failed to parse response: error decoding response body"},
      {"/json/string-true", 1, "Failed to parse response: error decoding response body"},
      {"/json/no-delete", 1, "Failed to parse response: error decoding response body"},
      {"/json/false", 1, "ImgBB API error: success=false"},
      {"/latin1", 1, "ImgBB error 400 Bad Request: caf\xc3\xa9"},
      {"/badutf8", 1, "ImgBB error 400 Bad Request: a\xef\xbf\xbd" "b"},
      {"/short", 1, "Failed to parse response: request or response body error"},
      {"/big/8388609", 1, "Failed to parse response: request or response body error"},
      {"/loop", 11, "Upload failed: error following redirect for url (https://127.0.0.1:" + port + "/loop)"},
      {"/seq/closed/close", 3, "Upload failed: error sending request for url (https://127.0.0.1:" + port +
                                   "/seq/closed/close)"},
  };
  for (const auto& c : cases) {
    size_t before = server_->requests().size();
    EXPECT_EQ(error(upload(c.path)), c.error) << c.path;
    size_t seen = received(before, c.path).size();
    // libcurl itself sends a request again, once, when a reused connection
    // closes before any reply.
    if (c.path == "/seq/closed/close") EXPECT_TRUE(seen == 3 || seen == 4) << seen;
    else EXPECT_EQ(seen, c.requests) << c.path;
  }
}

// A stalled reply is attempted three times, and each attempt ends at the 300 ms limit before the
// fixed timeout text is returned.
TEST_F(UploadLoopback, NoReplyWithinTheTimeOutThreeTimes) {
  auto c = context("/stall");
  c.config.upload_timeout = 300ms;
  size_t before = server_->requests().size();
  EXPECT_EQ(error(upload(c)), kTimedOut);
  EXPECT_EQ(received(before, "/stall").size(), 3u);
}

// A refused port and a certificate that does not chain to the given CA both give kNoConnection;
// with the wrong CA, no request reaches the host's log.
TEST_F(UploadLoopback, RefusedConnectionsAndForeignCertificatesCannotConnect) {
  auto refused = context("/ok");
  refused.config.endpoint = "https://127.0.0.1:" + std::to_string(net::testing::closed_loopback_port()) + "/1/upload";
  EXPECT_EQ(error(upload(refused)), kNoConnection);

  auto foreign = context("/ok/foreign");
  foreign.config.ca_file = server_->other_ca_file();
  size_t before = server_->requests().size();
  EXPECT_EQ(error(upload(foreign)), kNoConnection);
  EXPECT_TRUE(received(before, "/ok/foreign").empty());
}

// A delete sends the link itself as one GET with no body, no content type and no key; a 404 reads
// like an upload error, a stall reads as a send error rather than the timeout text, and links that
// are not absolute URLs fail at once.
TEST_F(UploadLoopback, DeleteIsOneBareGet) {
  size_t before = server_->requests().size();
  auto ok = remove(context("/unused"), server_->url("/ok/delete/abc"));
  EXPECT_TRUE(ok.ok()) << ok.error();
  auto seen = received(before, "/ok/delete/abc");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"], "GET");
  EXPECT_EQ(seen[0]["length"], 0);
  EXPECT_EQ(net::testing::header(seen[0], "Content-Type"), "");
  EXPECT_EQ(seen[0].dump().find(kKey), std::string::npos);

  auto missing = remove(context("/unused"), server_->url("/status/404"));
  EXPECT_EQ(missing.ok() ? "" : missing.error(), "ImgBB error 404 Not Found: body of 404");

  auto slow = context("/unused");
  slow.config.delete_timeout = 300ms;
  auto stalled = remove(slow, server_->url("/stall"));
  EXPECT_EQ(stalled.ok() ? "" : stalled.error(), "Delete failed: error sending request for url (" + server_->url("/stall") + ")");

  before = server_->requests().size();
  for (std::string link : {"", "abc", "del/abc"}) {
    auto bad = remove(context("/unused"), link);
    EXPECT_EQ(bad.ok() ? "" : bad.error(), "Delete failed: builder error") << link;
  }
  // An unchanged count shows the bad links sent nothing.
  EXPECT_EQ(server_->requests().size(), before);
}

}  // namespace
}  // namespace qv::upload
