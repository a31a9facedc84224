/*
 * Uploads a Base64 image to the image host and deletes uploads again. upload_to_cloud refuses an
 * oversize or unknown-provider request at once. Otherwise it sends an uploading event and moves to
 * run_blocking to read the key and build one client. An UploadAttempts then posts up to three
 * times, retrying network failures and 5xx replies after growing waits, and reports one complete
 * or error event before done. delete_cloud_upload sends a single GET and answers only through
 * done.
 */
#include "upload/cloud_upload.h"

#include <cstdio>

#include "net/reason_phrase.h"
#include "net/text_decode.h"
#include "upload/imgbb_reply.h"

namespace qv::upload {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kMaxImageBytes = 32ull * 1024 * 1024;
constexpr int kAttempts = 3;
constexpr const char* kTimedOut = "Upload timed out. Please check your internet connection and try again.";
constexpr const char* kNoConnection =
    "Could not connect to upload server. Please check your internet connection or firewall settings.";

Json uploading_event() { return Json{{"status", "uploading"}, {"progress", 0}}; }
Json complete_event(const std::string& url) { return Json{{"status", "complete"}, {"progress", 100}, {"url", url}}; }
Json error_event(const std::string& message) { return Json{{"status", "error"}, {"message", message}}; }

// Only failures before any reply is read are retried; every other kind ends the upload at once.
bool retried(net::FailureKind kind) {
  return kind == net::FailureKind::Timeout || kind == net::FailureKind::Connect || kind == net::FailureKind::Send;
}

// Only the final failure's text reaches the page; earlier retried failures produce no event.
std::string last_failure_text(const net::Failure& failure) {
  switch (failure.kind) {
    case net::FailureKind::Timeout: return kTimedOut;
    case net::FailureKind::Connect: return kNoConnection;
    default: return "Upload failed: " + net::describe(failure);
  }
}

// The attempts of one call. It owns the client; each pending completion or
// timer holds it alive.
class UploadAttempts : public std::enable_shared_from_this<UploadAttempts> {
 public:
  UploadAttempts(UploadContext context, std::shared_ptr<net::Client> client,
                 std::shared_ptr<const std::string> key, std::shared_ptr<const std::string> image,
                 std::function<void(Result<UploadRecord>)> done)
      : context_(std::move(context)),
        client_(std::move(client)),
        key_(std::move(key)),
        image_(std::move(image)),
        done_(std::move(done)) {}

  // n counts from 0; every attempt's form refers to the same shared key and image strings.
  void attempt(int n) {
    net::Request request;
    request.method = net::Method::Post;
    request.url = context_.config.endpoint;
    request.form = {{"key", key_}, {"image", image_}};
    client_->send(std::move(request), [self = shared_from_this(), n](net::Outcome outcome) {
      self->decide(n, std::move(outcome));
    });
  }

 private:
  void decide(int n, net::Outcome outcome) {
    // With kAttempts 3, attempt 2 is the last; only attempts 0 and 1 may retry.
    bool last = n + 1 >= kAttempts;
    if (auto* failure = std::get_if<net::Failure>(&outcome)) {
      if (retried(failure->kind) && !last) return retry(n + 1);
      return fail(last_failure_text(*failure));
    }
    auto& response = std::get<net::Response>(outcome);
    if (response.success()) return accept(response);
    // Only 5xx replies are retried; 4xx, 3xx and other non-success statuses fail at once with the
    // reply's text.
    if (response.status >= 500 && response.status <= 599 && !last) return retry(n + 1);
    fail(status_error(response));
  }

  // The wait is scheduled on the client, so no thread sleeps, and the callback keeps this object
  // alive through shared_from_this.
  void retry(int next) {
    // One second before the second attempt, two before the third.
    client_->after(std::chrono::seconds(next), [self = shared_from_this(), next] { self->attempt(next); });
  }

  void accept(const net::Response& response) {
    // A success status with an unread body, a body that is not a reply, and success false each
    // fail with their own message.
    if (response.body_failed)
      return fail("Failed to parse response: " + net::describe(net::FailureKind::Body));
    auto reply = read_imgbb_response(response.body);
    if (!reply) return fail("Failed to parse response: " + net::describe(net::FailureKind::Decode));
    if (!reply->success) return fail("ImgBB API error: success=false");
    // The timestamp comes from the context's clock, read when the reply is accepted.
    UploadRecord record{reply->data.url, reply->data.delete_url, "imgbb", context_.unix_seconds()};
    context_.progress(complete_event(record.url));
    done_(std::move(record));
  }

  void fail(const std::string& text) {
    context_.progress(error_event(text));
    done_(Err{text});
  }

  UploadContext context_;
  std::shared_ptr<net::Client> client_;
  std::shared_ptr<const std::string> key_;
  std::shared_ptr<const std::string> image_;
  std::function<void(Result<UploadRecord>)> done_;
};

}  // namespace

std::optional<std::string> refuse_upload(size_t base64_length, const std::string& provider) {
  // The decoded size is estimated at three bytes per four characters: 44739244 characters give
  // 33554433 bytes, one over 32 MiB, and are refused.
  uint64_t estimate = 3ull * base64_length / 4;
  if (estimate > kMaxImageBytes) {
    char text[96];
    std::snprintf(text, sizeof text, "Image too large: %.1fMB (max %lluMB)", static_cast<double>(estimate) / 1048576.0,
                  static_cast<unsigned long long>(kMaxImageBytes / 1048576));
    return std::string(text);
  }
  // Size is checked before the provider, so an oversize request to an unknown provider reports its
  // size.
  if (provider != "imgbb") return "Unknown provider: " + provider;
  return std::nullopt;
}

std::string status_error(const net::Response& response) {
  return "ImgBB error " + std::to_string(response.status) + " " + std::string(net::reason_phrase(response.status)) +
         ": " + net::reply_text(response, net::kDefaultMaxErrorBody);
}

void upload_to_cloud(const UploadContext& context, std::string base64_data, std::string provider,
                     std::function<void(Result<UploadRecord>)> done) {
  if (auto refused = refuse_upload(base64_data.size(), provider)) {
    context.progress(error_event(*refused));
    done(Err{*refused});
    return;
  }
  // Sent only once both checks have passed; a refused request produces just the error event.
  context.progress(uploading_event());
  auto image = std::make_shared<const std::string>(std::move(base64_data));
  // The key comes from the secret store, which may wait on the session bus.
  context.run_blocking([context, image, done = std::move(done)]() mutable {
    // Without a lookup the key is empty, and it is still sent.
    auto key = std::make_shared<const std::string>(context.api_key ? context.api_key() : std::string());
    auto client = context.transport->build(
        net::ClientConfig{kUserAgent, context.config.upload_timeout, context.config.ca_file});
    if (!client.ok()) {
      std::string text = "Failed to create HTTP client: " + net::describe(client.error());
      context.progress(error_event(text));
      done(Err{text});
      return;
    }
    // attempts stays alive through its own pending completions and timers after this lambda
    // returns.
    auto attempts =
        std::make_shared<UploadAttempts>(context, std::move(client).value(), key, image, std::move(done));
    attempts->attempt(0);
  });
}

void delete_cloud_upload(const UploadContext& context, std::string delete_hash, std::string provider,
                         std::function<void(Status)> done) {
  if (provider != "imgbb") {
    done(Err_text("Delete not supported for this provider"));
    return;
  }
  // Built on the caller's thread, since deletion reads no key.
  auto client =
      context.transport->build(net::ClientConfig{kUserAgent, context.config.delete_timeout, context.config.ca_file});
  if (!client.ok()) {
    done(Err{"Failed to create HTTP client: " + net::describe(client.error())});
    return;
  }
  net::Request request;
  request.method = net::Method::Get;
  // delete_hash is used as the whole request URL.
  request.url = std::move(delete_hash);
  auto keep = client.value();
  // keep holds the client until the reply arrives.
  keep->send(std::move(request), [keep, done = std::move(done)](net::Outcome outcome) {
    if (auto* failure = std::get_if<net::Failure>(&outcome)) {
      done(Err{"Delete failed: " + net::describe(*failure)});
      return;
    }
    auto& response = std::get<net::Response>(outcome);
    if (response.success()) done(Status{});
    else done(Err{status_error(response)});
  });
}

}  // namespace qv::upload
