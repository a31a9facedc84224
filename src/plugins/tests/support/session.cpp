/*
 * Provides the child processes, private D-Bus daemon, D-Bus mock services and temporary folders
 * that the session-level plugin tests build on. A Child forks and execs a program with its stdout
 * on a pipe; read_line buffers that pipe and splits it into lines, and wait polls the exit status.
 * PrivateBus writes a config file, starts dbus-daemon as a Child and reads the bus address from
 * the first line it prints. MockService connects to such an address, registers one interface,
 * takes a bus name, and then serves calls on a GLib main loop in its own thread until it is
 * destroyed.
 */
#include "plugins/tests/support/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <utility>

namespace qv::plugins::testing {

// Both pipe ends are close-on-exec. dup2 onto fd 1 yields a descriptor without that flag, so only
// stdout survives the exec. If pipe2 fails, pid_ and out_ stay -1, and wait then returns -1 while
// read_line returns nothing.
Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env,
             const std::string& cwd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed
    ::dup2(fds[1], 1);
    // A nullopt value removes the variable from the child's inherited environment, and any other
    // value overwrites it.
    for (const auto& [k, v] : env) {
      if (v) ::setenv(k.c_str(), v->c_str(), 1);
      else ::unsetenv(k.c_str());
    }
    // Exit codes 126 (chdir failed) and 127 (exec failed) are what wait reports for a child that
    // never ran its program.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent closed its copy of the write end, so read returns 0 once the child and its
  // descendants holding the pipe have exited.
  out_ = fds[0];
}

// A child that is still running is killed and reaped here, so no test leaves processes or zombies
// behind.
Child::~Child() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

// Output read past the first newline stays in buffer_ for later calls. For example, reading
// "first\nsec" returns "first" and keeps "sec".
std::optional<std::string> Child::read_line(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || out_ < 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, int(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(out_, buf, sizeof buf);
    // End of file or a read error ends the stream, and any leftover bytes are returned once as a
    // final line.
    if (n <= 0) {
      if (buffer_.empty()) return std::nullopt;
      return std::exchange(buffer_, {});  // a last line without its newline
    }
    buffer_.append(buf, size_t(n));
  }
}

// Polls with WNOHANG every 10 ms until the deadline. After a timeout the child is left unreaped,
// so the destructor still kills it. A child ended by a signal yields -1.
int Child::wait(int timeout_ms) {
  if (reaped_) return code_;
  if (pid_ <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return code_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Blocks until the child is gone and marks it reaped, but leaves code_ at -1, so a later wait
// returns -1.
void Child::kill(int signal) {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }
}

// mkdtemp creates the folder with mode 0700. On failure path_ stays empty, and the destructor then
// removes nothing.
TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qv-plugins-XXXXXX").string();
  if (::mkdtemp(tmpl.data())) path_ = tmpl;
}
TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

PrivateBus::PrivateBus() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qv-bus-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return;
  dir_ = tmpl;
  auto config = dir_ / "bus.conf";
  // The daemon listens on a unix socket inside dir_. The default policy allows sending to and
  // owning any name, so a MockService can claim whichever name a test needs.
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir_.string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>";
  daemon_ = std::make_unique<Child>(std::vector<std::string>{"dbus-daemon", "--config-file=" + config.string(),
                                                             "--nofork", "--nopidfile", "--print-address=1"});
  // --print-address=1 makes the daemon write its address to fd 1, which is the Child's pipe. If no
  // line arrives, the address stays empty and ok() is false.
  address_ = daemon_->read_line().value_or("");
}

PrivateBus::~PrivateBus() {
  // The daemon is killed before its socket folder is removed.
  daemon_.reset();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

MockService::MockService(const std::string& address, const std::string& name, const std::string& path,
                         const std::string& xml, Handler handler)
    : handler_(std::move(handler)) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // The context is made thread-default while the connection is created and the object is
  // registered, so their dispatch is tied to context_, which the worker thread later runs. Method
  // calls therefore reach the handler on that thread.
  g_main_context_push_thread_default(context_);
  connection_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection_) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
    static const GDBusInterfaceVTable vtable = {&MockService::on_call, nullptr, nullptr, {}};
    // Only the first interface in the XML is registered, so xml must contain at least one
    // interface.
    registration_ = g_dbus_connection_register_object(connection_, path.c_str(), node->interfaces[0], &vtable, this,
                                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // RequestName with flag 4 (do not queue) gives up instead of waiting in line for the name.
    // Only reply code 1, primary owner, counts as owned, so ok() is false when another connection
    // already holds the name.
    GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply) {
      guint32 code = 0;
      g_variant_get(reply, "(u)", &code);
      owned_ = code == 1;
      g_variant_unref(reply);
    }
  }
  g_main_context_pop_thread_default(context_);
  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
}

MockService::~MockService() {
  // The quit is queued onto the service's own context, so the loop stops from its own thread, and
  // the join waits for that.
  g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, loop_);
  thread_.join();
  // Teardown happens after the join, so no handler call can overlap unregistering or closing the
  // connection.
  if (connection_) {
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void MockService::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
  GVariant* reply = static_cast<MockService*>(self)->handler_(method, params);
  // A nullptr from the handler returns an empty reply. A floating GVariant built with
  // g_variant_new is consumed by this call.
  g_dbus_method_invocation_return_value(invocation, reply);
}

}  // namespace qv::plugins::testing
