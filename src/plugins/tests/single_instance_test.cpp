// Two real processes, over a private session bus and over the socket used
// when there is no bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/json.h"
#include "plugins/tests/support/session.h"

namespace qv::plugins {
namespace {

using testing::Child;
using Env = std::map<std::string, std::optional<std::string>>;

enum class Transport { Bus, Socket };

class SingleInstance : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runtime_.path().empty());
    env_ = {{"DISPLAY", std::nullopt}, {"XDG_RUNTIME_DIR", runtime_.path().string()}};
    if (GetParam() == Transport::Bus) {
      bus_ = std::make_unique<testing::PrivateBus>();
      ASSERT_TRUE(bus_->ok()) << "dbus-daemon did not start";
      env_["DBUS_SESSION_BUS_ADDRESS"] = bus_->address();
    } else {
      env_["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    }
  }
  std::unique_ptr<Child> start(std::vector<std::string> args = {}, const std::string& cwd = {}) {
    args.insert(args.begin(), QV_PEER_PATH);
    return std::make_unique<Child>(args, env_, cwd);
  }

  testing::TempDir runtime_;
  testing::TempDir elsewhere_;
  std::unique_ptr<testing::PrivateBus> bus_;
  Env env_;
};

TEST_P(SingleInstance, LaterStartsHandTheirArgumentsToTheFirstAndExitZero) {
  auto first = start();
  ASSERT_EQ(first->read_line(), "first");

  auto second = start({"--minimized", "two words", "ü"}, elsewhere_.path().string());
  EXPECT_EQ(second->wait(), 0);
  EXPECT_EQ(second->read_line(500), std::nullopt);  // it never became a first

  auto line = first->read_line();
  ASSERT_TRUE(line);
  Json got = Json::parse(*line);
  EXPECT_EQ(got["argv"], Json({QV_PEER_PATH, "--minimized", "two words", "ü"}));
  EXPECT_EQ(got["cwd"], elsewhere_.path().string());

  // Several at once: each hands over, none becomes a second first.
  std::vector<std::unique_ptr<Child>> more;
  for (int i = 0; i < 4; ++i) more.push_back(start({"n" + std::to_string(i)}));
  for (auto& c : more) EXPECT_EQ(c->wait(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(first->read_line()) << i;

  // With a bus the name is the endpoint; the socket is only the fallback.
  bool socket = std::filesystem::exists(runtime_.path() / "quorvane" / "app.quorvane.sock");
  EXPECT_EQ(socket, GetParam() == Transport::Socket);
}

TEST_P(SingleInstance, AStartAfterTheFirstDiedBecomesTheFirst) {
  auto first = start();
  ASSERT_EQ(first->read_line(), "first");
  first->kill(SIGKILL);  // no clean-up: a socket file may be left behind
  auto next = start();
  EXPECT_EQ(next->read_line(), "first");
  auto later = start({"x"});
  EXPECT_EQ(later->wait(), 0);
  EXPECT_TRUE(next->read_line());
}

TEST(SingleInstanceSocket, LivesInAPrivateFolderAndIsOnlyOurs) {
  testing::TempDir runtime;
  auto not_private = runtime.path() / "open";
  std::filesystem::create_directories(not_private);
  ::chmod(not_private.c_str(), 0755);
  Env env = {{"DISPLAY", std::nullopt}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
             {"XDG_RUNTIME_DIR", not_private.string()}, {"TMPDIR", runtime.path().string()}};
  Child first({QV_PEER_PATH}, env);
  ASSERT_EQ(first.read_line(), "first");
  // A runtime folder others can enter is not used; ours is made instead.
  auto own = runtime.path() / ("quorvane-" + std::to_string(::getuid()));
  struct stat st {};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((own / "app.quorvane.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(not_private / "app.quorvane.sock"));
}

// Connections that never finish their message hold nothing up: each is
// dropped at its own deadline while a real launch is answered at once.
TEST(SingleInstanceSocket, SilentAndSlowClientsDoNotHoldUpALaterLaunch) {
  testing::TempDir runtime;
  Env env = {{"DISPLAY", std::nullopt}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
             {"XDG_RUNTIME_DIR", runtime.path().string()}};
  Child first({QV_PEER_PATH}, env);
  ASSERT_EQ(first.read_line(), "first");
  const std::string path = (runtime.path() / "quorvane" / "app.quorvane.sock").string();
  std::vector<int> stalled;
  for (const char* sent : {"", "", "", "{\"argv\": [\"sl"}) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, sent, std::strlen(sent)), ssize_t(std::strlen(sent)));
    stalled.push_back(fd);
  }
  Child second({QV_PEER_PATH, "after"}, env);
  EXPECT_EQ(second.wait(), 0);
  auto line = first.read_line();
  ASSERT_TRUE(line);
  EXPECT_EQ(Json::parse(*line)["argv"], Json({QV_PEER_PATH, "after"}));
  for (int fd : stalled) ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Transports, SingleInstance, ::testing::Values(Transport::Bus, Transport::Socket),
                         [](const auto& info) { return info.param == Transport::Bus ? "Bus" : "Socket"; });

}  // namespace
}  // namespace qv::plugins
