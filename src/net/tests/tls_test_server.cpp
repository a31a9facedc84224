/*
 * Runs the loopback test server as a python3 child and exposes what it reports. start() spawns the
 * script named by QV_LOOPBACK_SERVER with pipes on its stdin and stdout. It reads the first stdout
 * line as JSON for the ports and CA paths, then leaves a reader thread parsing every later line.
 * Sync markers bump syncs_seen_ and anything else is appended to requests_, both under mutex_ with
 * arrived_ notified. requests() and wait_for_requests() copy that shared list, and header() and
 * body() pick fields out of one logged request.
 */
#include "net/tests/tls_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace qv::net::testing {
namespace {

// Decodes standard base64, four characters to three bytes. bits starts at -8, so a byte is emitted
// once eight bits are held beyond the pending ones; "TWFu" yields "Man". Decoding stops at the
// first character outside the alphabet, such as '=' padding.
std::string b64decode(const std::string& in) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int val = 0, bits = -8;
  for (char c : in) {
    auto pos = chars.find(c);
    if (pos == std::string::npos) break;
    val = (val << 6) + static_cast<int>(pos);
    bits += 6;
    if (bits >= 0) {
      out.push_back(static_cast<char>((val >> bits) & 0xFF));
      bits -= 8;
    }
  }
  return out;
}

// carry holds the bytes read past the last newline and must be passed back on each call; the
// returned line has no '\n'. Returns false on end of file or a read error, and a final
// unterminated fragment stays in carry.
bool read_line(int fd, std::string& carry, std::string& line) {
  for (;;) {
    auto nl = carry.find('\n');
    if (nl != std::string::npos) {
      line = carry.substr(0, nl);
      carry.erase(0, nl + 1);
      return true;
    }
    char buf[65536];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    carry.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

LoopbackHttpsServer::~LoopbackHttpsServer() {
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // The reader only stops when read() sees end of file, which needs the child gone because it
  // holds the only write end of the stdout pipe. Joining before closing stdout_fd_ keeps the
  // thread from reading a closed descriptor.
  if (reader_.joinable()) reader_.join();
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
}

Status LoopbackHttpsServer::start() {
  int in[2], out[2];
  // O_CLOEXEC keeps all four pipe ends out of the exec'd child; dup2 onto 0 and 1 makes copies
  // without that flag, so the child keeps only its own stdin and stdout.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return Err_text("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::string script = QV_LOOPBACK_SERVER;
  char* argv[] = {const_cast<char*>("python3"), script.data(), nullptr};
  int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdin_fd_ = in[1];
  stdout_fd_ = out[0];
  // On a failed spawn the descriptors stay set for the destructor to close, and pid_ is reset so
  // no signal is sent.
  if (rc != 0) {
    pid_ = -1;
    return Err_text("cannot start python3");
  }
  std::string carry, line;
  // On any early return from here on, pid_ is set, so the destructor still stops the child.
  if (!read_line(stdout_fd_, carry, line)) return Err_text("the test server ended before it was ready");
  // Parsing without exceptions gives a discarded value for a line that is not JSON, which then
  // fails is_object().
  Json first = Json::parse(line, nullptr, false);
  if (!first.is_object() || !first.contains("port")) return Err_text("unexpected first line: " + line);
  port_ = first["port"].get<int>();
  // plain_port is optional and stays 0 when the server sends none.
  plain_port_ = first.value("plain_port", 0);
  ca_ = first["ca"].get<std::string>();
  other_ca_ = first["other_ca"].get<std::string>();
  // carry is copied into the thread because the first read may already hold later lines.
  reader_ = std::thread([this, carry]() mutable {
    std::string l;
    while (read_line(stdout_fd_, carry, l)) {
      Json entry = Json::parse(l, nullptr, false);
      // Lines that are not JSON are skipped without notifying.
      if (entry.is_discarded()) continue;
      std::lock_guard lock(mutex_);
      if (entry.contains("sync")) {
        ++syncs_seen_;
      } else {
        requests_.push_back(std::move(entry));
      }
      arrived_.notify_all();
    }
  });
  // Loopback only: no proxy may take these requests elsewhere.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  return {};
}

std::string LoopbackHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackHttpsServer::plain_url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(plain_port_) + path;
}

std::vector<Json> LoopbackHttpsServer::requests() const {
  // The server's log reaches us through a pipe and a reader thread, so a
  // reply can arrive before the line that logged its request. A sync marker
  // the server writes after all lines logged so far closes that gap.
  uint64_t want = 0;
  {
    std::lock_guard lock(mutex_);
    // Each call takes its own sequence number: the second of two callers waits until two markers
    // have come back.
    want = ++syncs_asked_;
  }
  // If the marker cannot be written, the list is returned as it stands, without waiting.
  bool asked = ::write(stdin_fd_, "sync\n", 5) == 5;
  std::unique_lock lock(mutex_);
  // After 10 seconds without the marker, the list so far is returned.
  if (asked) arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return syncs_seen_ >= want; });
  return requests_;
}

std::vector<Json> LoopbackHttpsServer::wait_for_requests(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // On timeout, fewer than n requests may come back.
  arrived_.wait_for(lock, limit, [&] { return requests_.size() >= n; });
  return requests_;
}

// Binding port 0 lets the kernel pick a free loopback port. The socket is closed without listen(),
// so nothing listens on that port.
int closed_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// headers is a list of [name, value] pairs; the first name that matches without regard to case
// wins.
std::string header(const Json& request, const std::string& name) {
  for (const auto& pair : request["headers"])
    if (strcasecmp(pair[0].get<std::string>().c_str(), name.c_str()) == 0) return pair[1].get<std::string>();
  return "";
}

std::string body(const Json& request) {
  // A request without a body field yields "".
  return request.contains("body") ? b64decode(request["body"].get<std::string>()) : std::string();
}

}  // namespace qv::net::testing
