#pragma once
// Command arms of the countdown window.

#include "shell/request.h"

namespace qv::countdown {

void show_countdown_window_arm(shell::Request& request);
void close_countdown_window_arm(shell::Request& request);

}  // namespace qv::countdown
