#pragma once
// Command arms of the clipboard transfer.

#include "shell/request.h"

namespace qv::clipboard {

void copy_image_to_clipboard_arm(shell::Request& request);    // blocking pool
void stop_clipboard_operation_arm(shell::Request& request);   // synchronous
void clipboard_image_capability_arm(shell::Request& request); // synchronous
void request_restart_arm(shell::Request& request);            // blocking pool

}  // namespace qv::clipboard
