// The libcurl transport against a loopback HTTPS server with a CA made for
// this run.
#include "net/curl_transport.h"

#include <gtest/gtest.h>

#include <future>

#include "net/tests/tls_test_server.h"

namespace qv::net {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpsTest;

// Each test owns its own CurlTransport, and so its own network thread, which stops when transport_
// is destroyed.
class CurlTransportTest : public LoopbackHttpsTest {
 protected:

  ClientConfig config(std::chrono::milliseconds timeout = 5s) {
    // Aggregate order fills user_agent, timeout and ca_file, leaving connect_timeout and
    // stall_after at zero; the server's CA file is the trusted bundle.
    return ClientConfig{"Quorvane/1.0", timeout, server_->ca_file()};
  }

  Outcome send(Request request, ClientConfig cfg) {
    auto client = transport_.build(cfg);
    EXPECT_TRUE(client.ok());
    // A build failure is returned as an Outcome, so cases compare it like any other failure.
    if (!client.ok()) return client.error();
    std::promise<Outcome> done;
    // The callback captures the promise by reference, which holds because get() blocks until the
    // network thread has set it.
    client.value()->send(std::move(request), [&](Outcome o) { done.set_value(std::move(o)); });
    return done.get_future().get();
  }
  Outcome get(const std::string& url, std::chrono::milliseconds timeout = 5s) {
    Request r;
    r.url = url;
    return send(std::move(r), config(timeout));
  }

  CurlTransport transport_;
};

// Maps any outcome to one comparable string, so an unexpected success shows up as "reply N" in the
// assertion message.
std::string words(const Outcome& o) {
  if (auto* f = std::get_if<Failure>(&o)) return describe(*f);
  return "reply " + std::to_string(std::get<Response>(o).status);
}

TEST_F(CurlTransportTest, FailuresAreToldApartByStage) {
  std::string refused = "https://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/x";
  struct Case {
    std::string url;
    std::chrono::milliseconds timeout;
    std::string words;
  } cases[] = {
      {"", 5s, "builder error"},
      {"abc", 5s, "builder error"},
      {"ftp://127.0.0.1/x", 5s, "builder error"},
      {"https://", 5s, "builder error"},
      {"https://127.0.0.1:" + std::to_string(server_->port()) + "/a b", 5s, "builder error"},
      {refused, 5s, "error sending request for url (" + refused + ")"},
      {server_->url("/stall"), 300ms, "error sending request for url (" + server_->url("/stall") + ")"},
      {server_->url("/close"), 5s, "error sending request for url (" + server_->url("/close") + ")"},
      {server_->url("/loop"), 5s, "error following redirect for url (" + server_->url("/loop") + ")"},
      {server_->url("/to-http"), 5s, "error following redirect for url (" + server_->url("/to-http") + ")"},
  };
  // Taken before the cases, so the loop count below only includes requests made by this test.
  size_t before = server_->requests().size();
  for (const auto& c : cases) EXPECT_EQ(words(get(c.url, c.timeout)), c.words) << c.url;
  // Neither the unusable URLs nor the refused port reached the server; the
  // redirect loop stopped after ten redirects.
  auto seen = server_->requests();
  size_t loops = 0;
  for (size_t i = before; i < seen.size(); ++i) loops += seen[i]["path"] == "/loop";
  // Eleven is the first request plus the ten redirects that were followed.
  EXPECT_EQ(loops, 11u);
}

TEST_F(CurlTransportTest, KindsSeparateTimeOutsFromConnectionFailures) {
  std::string refused = "https://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/x";
  auto kind = [](const Outcome& o) { return std::get<Failure>(o).kind; };
  EXPECT_EQ(kind(get(refused)), FailureKind::Connect);
  EXPECT_EQ(kind(get(server_->url("/stall"), 300ms)), FailureKind::Timeout);
  // The /close failure shares its words with the refused and stalled cases above; only the kind
  // separates the three.
  EXPECT_EQ(kind(get(server_->url("/close"))), FailureKind::Send);
  // A certificate from a CA the client does not trust is a refused connection.
  Request r;
  r.url = server_->url("/ok");
  // This build succeeds because the other CA file loads; the failure only comes at the handshake.
  ClientConfig foreign{"Quorvane/1.0", 5s, server_->other_ca_file()};
  EXPECT_EQ(kind(send(r, foreign)), FailureKind::Connect);
  // So is the system store, which does not know the test CA.
  ClientConfig system{"Quorvane/1.0", 5s, std::nullopt};
  EXPECT_EQ(kind(send(r, system)), FailureKind::Connect);
}

TEST_F(CurlTransportTest, AClientWithoutALoadableCaStoreIsNotBuilt) {
  for (std::string path : {"/nonexistent/ca.pem", "/dev/null"}) {
    // "/dev/null" opens but holds no certificate, and the build requires at least one, so both
    // paths fail in build before anything is sent.
    auto client = transport_.build(ClientConfig{"Quorvane/1.0", 5s, path});
    ASSERT_FALSE(client.ok()) << path;
    EXPECT_EQ(describe(client.error()), "builder error");
  }
}

TEST_F(CurlTransportTest, RepliesKeepStatusTypeAndBody) {
  // The reply is the one from the final URL after the redirect, including that reply's content
  // type.
  auto ok = std::get<Response>(get(server_->url("/redirect-ok")));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.content_type, "application/json");
  EXPECT_NE(ok.body.find("delete_url"), std::string::npos);
  EXPECT_EQ(server_->requests().back()["path"], "/ok/after-redirect");

  auto latin = std::get<Response>(get(server_->url("/latin1")));
  EXPECT_EQ(latin.status, 400);
  EXPECT_EQ(latin.content_type, "text/plain; charset=ISO-8859-1");
  // A non-2xx reply is still a Response, and its body is kept as raw bytes with no charset
  // conversion.
  EXPECT_EQ(latin.body, "caf\xe9");
}

TEST_F(CurlTransportTest, BodiesAreBounded) {
  // A body of exactly kDefaultMaxBody bytes (8 × 1024 × 1024 = 8388608) reads whole; one byte more
  // keeps status 200 but sets body_failed.
  auto exact = std::get<Response>(get(server_->url("/big/" + std::to_string(kDefaultMaxBody))));
  EXPECT_FALSE(exact.body_failed);
  EXPECT_EQ(exact.body.size(), kDefaultMaxBody);

  auto over = std::get<Response>(get(server_->url("/big/" + std::to_string(kDefaultMaxBody + 1))));
  EXPECT_EQ(over.status, 200);
  EXPECT_TRUE(over.body_failed);

  // Error bodies are kept to their limit and the reply still counts.
  auto error = std::get<Response>(get(server_->url("/bigerror/100000")));
  EXPECT_EQ(error.status, 500);
  EXPECT_FALSE(error.body_failed);
  EXPECT_TRUE(error.body_truncated);
  EXPECT_EQ(error.body.size(), kDefaultMaxErrorBody);

  auto cut = std::get<Response>(get(server_->url("/short")));
  EXPECT_EQ(cut.status, 200);
  EXPECT_TRUE(cut.body_failed);
}

TEST_F(CurlTransportTest, MultipartBodyHasTextPartsInOrderWithAFreshBoundary) {
  // Returns the server's record of the latest request, so each call inspects its own post.
  auto post = [&] {
    Request r;
    r.method = Method::Post;
    r.url = server_->url("/ok/form");
    r.form = {{"key", std::make_shared<const std::string>("k1")},
              {"image", std::make_shared<const std::string>("aGVsbG8=")}};
    auto reply = send(std::move(r), config());
    EXPECT_EQ(std::get<Response>(reply).status, 200);
    return server_->requests().back();
  };
  Json first = post();
  Json second = post();
  for (const Json& req : {first, second}) {
    EXPECT_EQ(req["method"], "POST");
    EXPECT_EQ(testing::header(req, "User-Agent"), "Quorvane/1.0");
    // The server saw no Expect or Transfer-Encoding header, and Content-Length matches the body
    // length it recorded.
    EXPECT_EQ(testing::header(req, "Expect"), "");
    EXPECT_EQ(testing::header(req, "Transfer-Encoding"), "");
    EXPECT_EQ(testing::header(req, "Content-Length"), std::to_string(req["length"].get<size_t>()));
    std::string type = testing::header(req, "Content-Type");
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    // The boundary is everything after the first '=' in the Content-Type.
    std::string boundary = type.substr(type.find('=') + 1);
    std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nk1\r\n--" +
                           boundary + "\r\nContent-Disposition: form-data; name=\"image\"\r\n\r\naGVsbG8=\r\n--" +
                           boundary + "--\r\n";
    EXPECT_EQ(testing::body(req), expected);
  }
  // The two posts differ only in their boundary, so unequal Content-Types show that each request
  // gets a new one.
  EXPECT_NE(testing::header(first, "Content-Type"), testing::header(second, "Content-Type"));
}

TEST_F(CurlTransportTest, OneThreadCarriesConcurrentTransfersAndTimers) {
  auto client = transport_.build(config(5s));
  ASSERT_TRUE(client.ok());
  constexpr int kCount = 12;
  // Sized before any send, so the references captured by the callbacks never move.
  std::vector<std::promise<long>> done(kCount);
  for (int i = 0; i < kCount; ++i) {
    Request r;
    r.url = server_->url("/seq/concurrent" + std::to_string(i) + "/ok");
    // i is captured by value, so each callback fills its own promise even though all twelve finish
    // on one thread.
    client.value()->send(std::move(r), [&, i](Outcome o) {
      done[i].set_value(std::holds_alternative<Response>(o) ? std::get<Response>(o).status : -1);
    });
  }
  std::promise<std::chrono::steady_clock::duration> fired;
  auto start = std::chrono::steady_clock::now();
  // Timed from just before after(), so the check below catches a timer that fires early while
  // transfers keep the thread busy.
  client.value()->after(200ms, [&] { fired.set_value(std::chrono::steady_clock::now() - start); });
  for (auto& d : done) EXPECT_EQ(d.get_future().get(), 200);
  EXPECT_GE(fired.get_future().get(), 200ms);
}

}  // namespace
}  // namespace qv::net
