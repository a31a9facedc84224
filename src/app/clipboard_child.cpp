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

void run_clipboard_helper_child(const std::vector<std::string>& args) {
  // Nothing the core might have left open belongs to this process.
  (void)::close_range(3, ~0U, 0);
  auto temp = platform::private_temp_dir();
  auto clipboard = clipboard::make_x11_owner_clipboard();
  int code = clipboard::run_helper_child(args, temp.ok() ? *temp : std::filesystem::path(), *clipboard, stdout);
  std::fflush(stdout);
  std::_Exit(code);
}

void run_clipboard_helper_spare() {
  auto argv = clipboard::read_spare_command_line(STDIN_FILENO);
  if (!argv) std::_Exit(0);
  // From here on exactly as a child started with that command line.
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDIN_FILENO);
    ::close(null_fd);
  }
  run_clipboard_helper_child(*argv);
}

}  // namespace qv::app
