// The clipboard-helper child mode of the executable, with the X11 clipboard.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/neighbours.h"
#include "clipboard/helper_child.h"
#include "clipboard/helper_spare.h"
#include "clipboard/x11/owner_clipboard.h"
#include "platform/paths.h"

namespace qv::app {
namespace {

[[noreturn]] void run_helper(const std::vector<std::string>& args, std::unique_ptr<clipboard::ImageClipboard> clipboard) {
  auto temp = platform::private_temp_dir();
  int code = clipboard::run_helper_child(args, temp.ok() ? *temp : std::filesystem::path(), *clipboard, stdout);
  std::fflush(stdout);
  clipboard.reset();
  std::_Exit(code);
}

}  // namespace

void run_clipboard_helper_child(const std::vector<std::string>& args) {
  // Nothing the core might have left open belongs to this process.
  (void)::close_range(3, ~0U, 0);
  run_helper(args, clipboard::make_x11_owner_clipboard());
}

void run_clipboard_helper_spare() {
  // Started with nothing open but its input and report pipe; the owner it
  // may leave behind readies itself while the spare waits.
  auto clipboard = clipboard::make_waiting_x11_owner_clipboard();
  auto argv = clipboard::read_spare_command_line(STDIN_FILENO);
  if (!argv) std::_Exit(0);
  // From here on exactly as a child started with that command line.
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDIN_FILENO);
    ::close(null_fd);
  }
  run_helper(*argv, std::move(clipboard));
}

}  // namespace qv::app
