// The clipboard-helper child mode of the executable, with the X11 clipboard.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/neighbours.h"
#include "clipboard/helper_child.h"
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

}  // namespace qv::app
