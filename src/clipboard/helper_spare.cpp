/*
 * Keeps at most one pre-started copy of the running executable, launched with kSpareFlag, with one
 * end of a socket pair as its standard input and a pipe as its standard output. prepare starts it.
 * take moves it out under the mutex, writes the NUL-separated argv to the socket, closes that end
 * and passes the pid and pipe to adopt_helper_process. read_spare_command_line is the reading side
 * that runs inside the spare. The mutex guards spare_ only, so the send happens unlocked.
 */
#include "clipboard/helper_spare.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/socket_io.h"

extern char** environ;

namespace qv::clipboard {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Looks without collecting: WNOWAIT leaves an exited child for discard or the adopted watcher to
// reap. With WNOHANG, si_pid stays 0 while the child runs, hence the comparison with pid. A
// failing call, such as for a pid already collected, counts as not running.
bool running(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid != pid;
}

}  // namespace

HelperSpare::~HelperSpare() {
  std::lock_guard lock(mutex_);
  if (spare_) discard(*spare_);
}

void HelperSpare::discard(Spare& spare) {
  // Its input ends, so a spare still loading leaves as soon as it reads.
  close_fd(spare.command_fd);
  close_fd(spare.report_fd);
  (void)::kill(spare.pid, SIGKILL);
  (void)::waitpid(spare.pid, nullptr, 0);
}

bool HelperSpare::waiting() {
  std::lock_guard lock(mutex_);
  return spare_ && running(spare_->pid);
}

bool HelperSpare::prepare(const std::string& program) {
  std::lock_guard lock(mutex_);
  if (spare_) {
    // A live spare is reused; a dead one is killed and collected before a new one is started.
    if (running(spare_->pid)) return true;
    discard(*spare_);
    spare_.reset();
  }
  int command[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, command) != 0) return false;
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(command[0]);
    ::close(command[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, command[1], 0);
  posix_spawn_file_actions_adddup2(&actions, report[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Only descriptors 0, 1 and 2 reach the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<std::string> argv{program, kSpareFlag};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  // /proc/self/exe starts exactly the image that is running.
  int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(command[1]);
  ::close(report[1]);
  if (rc != 0) {
    ::close(command[0]);
    ::close(report[0]);
    return false;
  }
  spare_ = Spare{pid, command[0], report[0]};
  return true;
}

std::optional<HelperChildPtr> HelperSpare::take(const std::vector<std::string>& argv, const Uuid& expected,
                                                Clock& clock) {
  std::optional<Spare> spare;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties spare_ at once, so a failed hand-over below never leaves a used spare
    // behind for the next take.
    spare.swap(spare_);
  }
  if (!spare) return std::nullopt;
  const std::string text = encode_spare_command_line(argv);
  // A socket, so a spare that died meanwhile is an error, not a SIGPIPE.
  if (text.size() > kSpareCommandLineLimit || !running(spare->pid) || !send_all(spare->command_fd, text)) {
    discard(*spare);
    return std::nullopt;
  }
  // The spare reads until end of file, so the command line is complete only once this end closes.
  close_fd(spare->command_fd);
  return adopt_helper_process(spare->pid, spare->report_fd, expected, clock);
}

std::string encode_spare_command_line(const std::vector<std::string>& argv) {
  std::string out;
  // For example, {"a", "bc"} becomes "a\0bc\0", five bytes.
  for (const auto& a : argv) {
    out += a;
    out += '\0';
  }
  return out;
}

std::optional<std::vector<std::string>> read_spare_command_line(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buf, size_t(n));
    if (text.size() > kSpareCommandLineLimit) return std::nullopt;
  }
  // The final NUL is required, so find below always succeeds: "a\0\0" splits into "a" and an empty
  // argument.
  if (text.empty() || text.back() != '\0') return std::nullopt;
  std::vector<std::string> argv;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    argv.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return argv;
}

}  // namespace qv::clipboard
