/*
 * Provides test support: private X servers, X command-line tools run against them, and a helper
 * process that shows test windows. start_xvfb runs Xvfb. start runs Xorg with the dummy driver,
 * sets two 1920x1080 outputs side by side with xrandr, and can add openbox. Children are started
 * by spawn through fork and exec. A TestDisplay learns its display name through -displayfd and
 * ends its window manager and server when destroyed. TestWindows reads one window id per spec from
 * the helper, then "ready", and ends the helper by closing its stdin.
 */
#include "platform/x11/tests/test_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

namespace qv::platform::x11::testing {
namespace {

// The virtual screen has to be wide enough for the two outputs that start places side by side.
constexpr const char* kDummyConfig = R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 1080
  EndSubSection
EndSection
)";

// Starts argv with DISPLAY (when given) set; stdin/stdout as given (-1: /dev/null).
pid_t spawn(const std::vector<std::string>& argv, const std::string& display, int in_fd, int out_fd,
            int keep_fd = -1) {
  pid_t pid = fork();
  // The parent gets the child's pid here, or -1 when fork fails; only the child goes on.
  if (pid != 0) return pid;
  int null = open("/dev/null", O_RDWR);
  dup2(in_fd >= 0 ? in_fd : null, 0);
  dup2(out_fd >= 0 ? out_fd : null, 1);
  dup2(null, 2);
  // Closes inherited descriptors 3 to 255 except keep_fd, so the child holds no pipe ends that
  // would stop the parent's reads from seeing end of file.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep_fd) close(fd);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Exit status 127 means exec failed, which run_tool treats as a failure like any non-zero exit.
  _exit(127);
}

// Sends SIGTERM, then polls for up to 200 × 10 ms = 2 s, then sends SIGKILL and waits for the
// child.
void end(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Reads one line from fd within the timeout.
std::optional<std::string> read_line(int fd, std::chrono::seconds timeout) {
  // Reads one byte at a time so nothing after the newline is consumed. Gives nullopt on timeout,
  // on end of file or on a read error, and a partly read line is then lost.
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> run_tool(const std::string& display, const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  pid_t pid = spawn(argv, display, -1, out[1]);
  // The parent closes its write end so the read loop ends when the child exits. Reading all output
  // before waitpid keeps a child that fills the pipe from blocking.
  close(out[1]);
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

Status TestDisplay::launch(std::vector<std::string> argv) {
  char tmpl[] = "/tmp/qv-test-display-XXXXXX";
  // The server's private folder is removed in the destructor.
  if (!mkdtemp(tmpl)) return Err_text("no temporary directory");
  dir_ = tmpl;
  int fds[2];
  if (pipe(fds) != 0) return Err_text("no pipe");
  // -displayfd lets the server take the first free display and tell us which.
  argv.push_back("-displayfd");
  argv.push_back(std::to_string(fds[1]));
  // "{dir}" stands for the server's private folder anywhere in an argument.
  static constexpr std::string_view kDir = "{dir}";
  for (auto& a : argv)
    for (auto at = a.find(kDir); at != std::string::npos; at = a.find(kDir, at + dir_.size()))
      a.replace(at, kDir.size(), dir_);
  server_ = spawn(argv, "", -1, -1, fds[1]);
  // Only the server keeps the write end, so a server that dies before writing makes read_line
  // return at end of file.
  close(fds[1]);
  // Waits up to 60 s for the server to write its display number and a newline.
  auto number = read_line(fds[0], std::chrono::seconds(60));
  close(fds[0]);
  if (!number || number->empty()) return Err_text(argv[0] + " did not start");
  name_ = ":" + *number;
  return {};
}

Result<std::unique_ptr<TestDisplay>> TestDisplay::start_xvfb(uint32_t width, uint32_t height) {
  std::unique_ptr<TestDisplay> d(new TestDisplay());
  auto started = d->launch({"Xvfb", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                            "-nolisten", "tcp", "-noreset"});
  if (!started.ok()) return Err{started.error()};
  return d;
}

Result<std::unique_ptr<TestDisplay>> TestDisplay::start(bool window_manager) {
  std::unique_ptr<TestDisplay> d(new TestDisplay());
  char tmpl[] = "/tmp/qv-test-config-XXXXXX";
  if (!mkdtemp(tmpl)) return Err_text("no temporary directory");
  std::string config_dir = tmpl;
  // The config is written before launch and removed once launch returns, whether or not the server
  // started.
  std::ofstream(config_dir + "/dummy.conf") << kDummyConfig;
  auto started = d->launch({"Xorg", "-noreset", "-nolisten", "tcp", "-config", config_dir + "/dummy.conf",
                            "-logfile", "{dir}/xorg.log"});
  std::filesystem::remove_all(config_dir);
  if (!started.ok()) return Err{started.error()};
  const std::vector<std::vector<std::string>> setup = {
      {"xrandr", "--newmode", "1920x1080", "173.00", "1920", "2048", "2248", "2576", "1080", "1083", "1088", "1120",
       "-hsync", "+vsync"},
      {"xrandr", "--addmode", "DUMMY0", "1920x1080"},
      {"xrandr", "--addmode", "DUMMY1", "1920x1080"},
      {"xrandr", "--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0", "--primary"},
      {"xrandr", "--output", "DUMMY1", "--mode", "1920x1080", "--pos", "1920x0"},
  };
  // The order matters: define the mode, add it to both outputs, then set each output. On failure,
  // the step's first two arguments name it, such as "--addmode DUMMY0".
  for (const auto& argv : setup)
    if (!run_tool(d->name_, argv)) return Err_text("xrandr set-up failed: " + argv[1] + " " + argv[2]);
  if (window_manager) {
    d->window_manager_ = spawn({"openbox", "--sm-disable"}, d->name_, -1, -1);
    // Ready once it has claimed the screen's window-manager selection.
    for (int i = 0; i < 300; ++i) {
      auto owner = run_tool(d->name_, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
      if (owner && owner->find("window id") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return d;
}

TestDisplay::~TestDisplay() {
  // The window manager is ended before the server it is connected to.
  end(window_manager_);
  end(server_);
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

Result<std::unique_ptr<TestWindows>> TestWindows::show(const std::string& helper, const std::string& display,
                                                       const std::vector<std::string>& specs) {
  int in[2], out[2];
  // The in pipe carries the parent's writes to the helper's stdin, and the out pipe carries the
  // helper's stdout back to the parent.
  if (pipe(in) != 0 || pipe(out) != 0) return Err_text("no pipe");
  std::vector<std::string> argv = {helper};
  argv.insert(argv.end(), specs.begin(), specs.end());
  std::unique_ptr<TestWindows> w(new TestWindows());
  w->pid_ = spawn(argv, display, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  w->to_child_ = in[1];
  for (size_t i = 0; i < specs.size(); ++i) {
    auto line = read_line(out[0], std::chrono::seconds(30));
    if (!line) {
      close(out[0]);
      return Err_text("test windows did not appear");
    }
    // Base 0 accepts ids printed in hex with 0x as well as decimal ones. There is one line per
    // spec, in spec order.
    w->ids_.push_back(uint32_t(std::stoul(*line, nullptr, 0)));
  }
  auto ready = read_line(out[0], std::chrono::seconds(30));
  close(out[0]);
  // On failure, w's destructor closes the helper's stdin and ends it.
  if (!ready || *ready != "ready") return Err_text("test windows did not get ready");
  return w;
}

TestWindows::~TestWindows() {
  if (to_child_ >= 0) close(to_child_);  // the helper exits at end of input
  if (pid_ > 0) {
    // Gives the helper 2 s to exit on its own after stdin closes, and ends it otherwise.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end(pid_);
  }
}

}  // namespace qv::platform::x11::testing
