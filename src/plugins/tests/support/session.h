#pragma once
// What the session-level plugin tests start for themselves: child processes,
// a private D-Bus session bus, and services on it.

#include <gio/gio.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::plugins::testing {

// A child process with its standard output on a pipe. Killed (by its pid)
// when dropped while still running.
class Child {
 public:
  // env: variables to set (a nullopt value removes one).
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env = {},
        const std::string& cwd = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of output (the last one may lack its newline), or nothing
  // after the time limit or at the end.
  std::optional<std::string> read_line(int timeout_ms = 10000);
  // The exit code (-1: killed or still running after the limit).
  int wait(int timeout_ms = 10000);
  void kill(int signal);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  bool reaped_ = false;
  int code_ = -1;
};

// dbus-daemon with a minimal configuration: no activatable services, so a
// name is there only when a test owns it.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  const std::string& address() const { return address_; }
  bool ok() const { return !address_.empty(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Child> daemon_;
  std::string address_;
};

// A service that owns a name on the bus and answers its methods on its own
// thread. The handler answers the reply (nullptr: an empty reply).
class MockService {
 public:
  using Handler = std::function<GVariant*(const std::string& method, GVariant* params)>;
  MockService(const std::string& address, const std::string& name, const std::string& path, const std::string& xml,
              Handler handler);
  ~MockService();
  bool ok() const { return owned_; }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
                      GDBusMethodInvocation* invocation, gpointer self);
  Handler handler_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  bool owned_ = false;
  std::thread thread_;
};

// A fresh private folder (0700) removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qv::plugins::testing
