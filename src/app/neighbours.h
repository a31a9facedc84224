#pragma once
// Services of other modules that start-up, the exit path and the dispatcher
// call.

#include <string>
#include <vector>

namespace qv::app {

// The clipboard-helper child mode: puts one PNG on the clipboard and ends the
// process with 0 (image delivered) or 1.
[[noreturn]] void run_clipboard_helper_child(const std::vector<std::string>& args);

// A spare of the helper child: reads the child's command line from standard
// input, then runs as the child; ends quietly when the input ends without one.
[[noreturn]] void run_clipboard_helper_spare();

// One pass over the clipboard-helper children: true when none is left.
bool reap_clipboard_helpers();

}  // namespace qv::app
