#pragma once
// Services of other modules that start-up, the exit path and the dispatcher
// call.

#include <string>
#include <vector>

namespace qv::app {

// The clipboard-helper child mode: puts one PNG on the clipboard and ends the
// process with 0 (image delivered) or 1.
[[noreturn]] void run_clipboard_helper_child(const std::vector<std::string>& args);

// One pass over the clipboard-helper children: true when none is left.
bool reap_clipboard_helpers();

}  // namespace qv::app
