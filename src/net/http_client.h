#pragma once
// The HTTP client service. A transport owns the network machinery; a client is
// one configuration of it (user agent, whole-request time-out) built per use.
// Completions and timers run on the transport's own thread: they must return
// quickly and never block, since every transfer of the process shares it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "net/http_types.h"

namespace qv::net {

struct ClientConfig {
  std::string user_agent;
  // Covers connecting, sending and reading the whole reply body.
  std::chrono::milliseconds timeout{30000};
  // Trust only this CA bundle instead of the system store.
  std::optional<std::filesystem::path> ca_file;
  // Limit of the connection phase alone; zero leaves libcurl's own.
  std::chrono::milliseconds connect_timeout{0};
  // Gives up when no byte arrives for this long; zero: never.
  std::chrono::seconds stall_after{0};
};

class Client {
 public:
  using Done = std::function<void(Outcome)>;
  virtual ~Client() = default;
  // Sends the request; done is called exactly once.
  virtual void send(Request request, Done done) = 0;
  // Runs fn once after the delay, without holding any thread meanwhile.
  virtual void after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Fails (FailureKind::Builder) when no client can be set up, for example
  // when the CA store cannot be loaded.
  virtual Result<std::shared_ptr<Client>, Failure> build(const ClientConfig& config) = 0;
};

// The process's transport over libcurl: one network thread, started on first
// use and stopped when the last reference goes.
std::shared_ptr<Transport> curl_transport();

}  // namespace qv::net
