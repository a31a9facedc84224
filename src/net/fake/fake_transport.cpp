/*
 * Hands out scripted outcomes, in the order they were pushed, to every client it builds, and
 * records each build config, each sent request and each requested wait under one mutex. FakeClient
 * passes send to next() and calls done inline on the sending thread. Its after() records the delay
 * and runs fn at once, so tests observe waits without sleeping. fail_build makes later builds
 * fail, though their configs are still recorded.
 */
#include "net/fake/fake_transport.h"

namespace qv::net {

class FakeClient final : public Client {
 public:
  FakeClient(FakeTransport& transport, ClientConfig config) : transport_(transport), config_(std::move(config)) {}
  // done has already run by the time send returns, so callers see the outcome synchronously.
  void send(Request request, Done done) override { done(transport_.next(config_, std::move(request))); }
  void after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    transport_.record_wait(delay);
    // No time passes: fn runs before after() returns, and only the delay value is kept.
    fn();
  }

 private:
  // A plain reference, so the FakeTransport must outlive every client it built.
  FakeTransport& transport_;
  ClientConfig config_;
};

Result<std::shared_ptr<Client>, Failure> FakeTransport::build(const ClientConfig& config) {
  std::lock_guard lock(mutex_);
  // Recorded before the failure check, so builds() also lists configs whose build failed.
  builds_.push_back(config);
  // build_failure_ is only set, never cleared here, so once fail_build is called every later build
  // fails.
  if (build_failure_) return Err{*build_failure_};
  return std::shared_ptr<Client>(std::make_shared<FakeClient>(*this, config));
}

void FakeTransport::push(Outcome outcome) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(outcome));
}

void FakeTransport::fail_build(Failure failure) {
  std::lock_guard lock(mutex_);
  build_failure_ = std::move(failure);
}

std::vector<FakeTransport::Sent> FakeTransport::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<std::chrono::milliseconds> FakeTransport::waits() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

std::vector<ClientConfig> FakeTransport::builds() const {
  std::lock_guard lock(mutex_);
  return builds_;
}

Outcome FakeTransport::next(const ClientConfig& config, Request request) {
  std::lock_guard lock(mutex_);
  // Built before the request is moved into sent_, because it reads request.url.
  Failure none{FailureKind::Send, request.url};
  // Every send is recorded, including one that gets the fallback Send failure.
  sent_.push_back({config, std::move(request)});
  // An empty queue yields a Send failure naming the request's URL.
  if (replies_.empty()) return none;
  Outcome out = std::move(replies_.front());
  replies_.pop_front();
  return out;
}

void FakeTransport::record_wait(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  waits_.push_back(delay);
}

Response fake_response(long status, std::string body, std::string content_type) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.content_type = std::move(content_type);
  return r;
}

}  // namespace qv::net
