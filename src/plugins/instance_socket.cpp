// The single-instance endpoint without a session bus: a lock file held for the
// first instance's lifetime and a Unix socket beside it, both in the private
// runtime folder. A hand-over is one JSON line {argv, cwd}; the answer is one
// line, "ok" or the error.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/socket_io.h"
#include "plugins/instance_channels.h"
#include "platform/paths.h"

namespace qv::plugins {
namespace {

constexpr size_t kMaxMessage = 1 << 20;
constexpr int kIoTimeoutMs = 10000;

std::string errno_text(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return Err{"socket path too long: " + path};
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// Reads until the peer's end or a newline, within the time limit.
Result<std::string> read_line(int fd) {
  std::string data;
  char buf[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIoTimeoutMs);
  while (data.find('\n') == std::string::npos && data.size() <= kMaxMessage) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Err{std::string("timed out")};
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Err{std::string("timed out")};
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Err{errno_text("read")};
    if (n == 0) break;
    data.append(buf, size_t(n));
  }
  if (data.size() > kMaxMessage) return Err{std::string("message too long")};
  if (auto nl = data.find('\n'); nl != std::string::npos) data.resize(nl);
  return data;
}

bool peer_is_this_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

// Serves hand-overs from one thread without waiting on any single client: a
// client that connects and stays silent, or sends slowly, is dropped at its
// own deadline while later launches are answered meanwhile.
class SocketEndpoint final : public InstanceEndpoint {
 public:
  SocketEndpoint(int lock_fd, int listen_fd, std::string socket_path, HandoverFn fn)
      : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)), fn_(std::move(fn)) {
    stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
  }
  ~SocketEndpoint() override {
    uint64_t one = 1;
    (void)!::write(stop_fd_, &one, sizeof one);
    thread_.join();
    for (auto& c : clients_) ::close(c.fd);
    ::unlink(socket_path_.c_str());
    ::close(listen_fd_);
    ::close(stop_fd_);
    ::close(lock_fd_);  // releases the lock last, after the socket is gone
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Client {
    int fd;
    Clock::time_point deadline;
    std::string data;
  };
  // More clients than this at once are not launches of ours: the oldest goes.
  static constexpr size_t kMaxClients = 32;

  void serve() {
    for (;;) {
      std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
      for (const auto& c : clients_) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), next_timeout_ms()) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      // Read before accepting, so indices still match the poll set.
      for (size_t i = clients_.size(); i-- > 0;)
        if (fds[i + 2].revents && !read_from(clients_[i])) drop(i);
      drop_overdue();
      if (fds[0].revents) accept_client();
    }
  }

  int next_timeout_ms() const {
    if (clients_.empty()) return -1;
    auto first = clients_.front().deadline;
    for (const auto& c : clients_) first = std::min(first, c.deadline);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
    return int(std::clamp<long long>(left + 1, 0, kIoTimeoutMs));
  }

  void accept_client() {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!peer_is_this_user(fd)) {
      ::close(fd);
      return;
    }
    if (clients_.size() >= kMaxClients) drop(0);
    clients_.push_back({fd, Clock::now() + std::chrono::milliseconds(kIoTimeoutMs), {}});
  }

  // False once the client is done with (answered, gone or too long).
  bool read_from(Client& c) {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (n > 0) c.data.append(buf, size_t(n));
      if (c.data.size() > kMaxMessage) return false;
      auto nl = c.data.find('\n');
      if (n == 0 || nl != std::string::npos) {
        if (nl != std::string::npos) c.data.resize(nl);
        answer(c.fd, c.data);
        return false;
      }
    }
  }

  void drop_overdue() {
    const auto now = Clock::now();
    for (size_t i = clients_.size(); i-- > 0;)
      if (clients_[i].deadline <= now) drop(i);
  }

  void drop(size_t i) {
    ::close(clients_[i].fd);
    clients_.erase(clients_.begin() + std::ptrdiff_t(i));
  }

  void answer(int client, const std::string& line) {
    Handover h;
    try {
      Json msg = Json::parse(line);
      for (const auto& a : msg.at("argv")) h.argv.push_back(a.get<std::string>());
      h.cwd = msg.at("cwd").get<std::string>();
    } catch (const std::exception&) {
      send_all(client, "malformed hand-over\n");
      return;
    }
    auto handled = fn_(h);
    // A short reply to a client that waits for it: fits the socket buffer.
    send_all(client, handled.ok() ? std::string("ok\n") : handled.error() + "\n");
  }

  int lock_fd_;
  int listen_fd_;
  int stop_fd_ = -1;
  std::string socket_path_;
  HandoverFn fn_;
  std::vector<Client> clients_;  // only the serving thread touches these
  std::thread thread_;
};

Status send_handover(const std::string& socket_path, const Handover& mine) {
  auto addr = socket_address(socket_path);
  if (!addr.ok()) return Err{addr.error()};
  // The first instance may hold the lock but not listen yet.
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Err{errno_text("socket")};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un)) == 0) break;
    ::close(fd);
    fd = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (fd < 0) return Err{errno_text("connect")};
  Json msg = {{"argv", mine.argv}, {"cwd", mine.cwd}};
  bool sent = send_all(fd, msg.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
  ::shutdown(fd, SHUT_WR);
  auto reply = sent ? read_line(fd) : Result<std::string>(Err{std::string("write failed")});
  ::close(fd);
  if (!reply.ok()) return Err{reply.error()};
  if (*reply != "ok") return Err{reply->empty() ? std::string("no answer") : *reply};
  return {};
}

}  // namespace

Claim claim_on_socket(const std::string& id, const Handover& mine, HandoverFn on_handover) {
  auto dir = platform::private_temp_dir();
  if (!dir.ok()) return {Claim::State::Unavailable, nullptr, dir.error()};
  const std::string lock_path = (*dir / (id + ".lock")).string();
  const std::string socket_path = (*dir / (id + ".sock")).string();

  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return {Claim::State::Unavailable, nullptr, errno_text(lock_path.c_str())};
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    if (errno != EWOULDBLOCK) return {Claim::State::Unavailable, nullptr, errno_text("lock")};
    auto sent = send_handover(socket_path, mine);
    if (sent.ok()) return {Claim::State::HandedOver, nullptr, {}};
    return {Claim::State::Failed, nullptr, "the running instance did not answer: " + sent.error()};
  }

  // We hold the lock, so any socket file is a leftover of a crashed run.
  ::unlink(socket_path.c_str());
  auto addr = socket_address(socket_path);
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!addr.ok() || listen_fd < 0 ||
      ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un)) != 0 ||
      ::chmod(socket_path.c_str(), 0600) != 0 || ::listen(listen_fd, 8) != 0) {
    std::string why = addr.ok() ? errno_text("socket") : addr.error();
    if (listen_fd >= 0) ::close(listen_fd);
    ::close(lock_fd);
    return {Claim::State::Unavailable, nullptr, why};
  }
  return {Claim::State::First,
          std::make_unique<SocketEndpoint>(lock_fd, listen_fd, socket_path, std::move(on_handover)), {}};
}

}  // namespace qv::plugins
