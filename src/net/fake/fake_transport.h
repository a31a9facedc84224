#pragma once
// A scripted transport for tests: replies are handed out in order, waits are
// recorded and run at once, and every request is kept for inspection.
// Completions run inline on the sending thread.

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "net/http_client.h"

namespace qv::net {

class FakeTransport final : public Transport {
 public:
  struct Sent {
    ClientConfig config;
    Request request;
  };

  Result<std::shared_ptr<Client>, Failure> build(const ClientConfig& config) override;

  // The next replies, in order; a send with none left fails as Send.
  void push(Outcome outcome);
  void fail_build(Failure failure);

  std::vector<Sent> sent() const;
  std::vector<std::chrono::milliseconds> waits() const;
  std::vector<ClientConfig> builds() const;

 private:
  friend class FakeClient;
  Outcome next(const ClientConfig& config, Request request);
  void record_wait(std::chrono::milliseconds delay);

  mutable std::mutex mutex_;
  std::deque<Outcome> replies_;
  std::optional<Failure> build_failure_;
  std::vector<Sent> sent_;
  std::vector<std::chrono::milliseconds> waits_;
  std::vector<ClientConfig> builds_;
};

Response fake_response(long status, std::string body, std::string content_type = "application/json");

}  // namespace qv::net
