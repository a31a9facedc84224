#pragma once
// The loopback HTTPS server of the client tests (loopback_https_server.py),
// run as a child process: its CA files, its port and the requests it saw.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/result.h"

namespace qv::net::testing {

class LoopbackHttpsServer {
 public:
  ~LoopbackHttpsServer();
  // Starts the server and waits for its first line.
  Status start();

  int port() const { return port_; }
  // The same routes over plain http.
  int plain_port() const { return plain_port_; }
  const std::string& ca_file() const { return ca_; }
  const std::string& other_ca_file() const { return other_ca_; }
  std::string url(const std::string& path) const;
  std::string plain_url(const std::string& path) const;

  // Every request the server has logged so far: {method, path, time,
  // headers, length, body}. The server logs a request before it answers, so
  // once a client has its reply, its requests are in the list.
  std::vector<Json> requests() const;
  // Waits until at least n requests arrived or the time ran out.
  std::vector<Json> wait_for_requests(size_t n, std::chrono::milliseconds limit) const;

 private:
  void read_lines();

  int pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int port_ = 0;
  int plain_port_ = 0;
  std::string ca_;
  std::string other_ca_;
  std::thread reader_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<Json> requests_;
  mutable uint64_t syncs_asked_ = 0;
  uint64_t syncs_seen_ = 0;
};

// A suite whose tests share one server, started before the first test.
class LoopbackHttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new LoopbackHttpsServer();
    auto started = server_->start();
    ASSERT_TRUE(started.ok()) << started.error();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(server_->port(), 0) << "the loopback server did not start"; }

  static inline LoopbackHttpsServer* server_ = nullptr;
};

// A loopback port with nothing listening on it.
int closed_loopback_port();

// One header of a logged request, "" when absent (names compared without case).
std::string header(const Json& request, const std::string& name);
// The logged body, decoded.
std::string body(const Json& request);

}  // namespace qv::net::testing
