/*
 * Either helper mode ends the process, so run starts the application only when neither argument
 * matched.
 */
#include "app/program_entry.h"

#include "app/neighbours.h"

namespace qv::app {

void program_entry(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (is_clipboard_helper_invocation(args)) run_clipboard_helper_child(args);
  if (is_clipboard_helper_spare_invocation(args)) run_clipboard_helper_spare();
  args.clear();
  run(argc, argv);
}

}  // namespace qv::app
