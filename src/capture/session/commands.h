#pragma once
// Command arms of the coordinator's synchronous commands. Each reads its
// arguments in order (argument errors are the dispatcher's texts), runs on the
// delivering thread and answers JSON or the coordinator's coded error.

#include "command/command.h"

namespace qv::capture {

void capture_status_arm(shell::Request& request);
void transition_capture_arm(shell::Request& request);
void capture_session_view_arm(shell::Request& request);
void begin_finalize_arm(shell::Request& request);
void install_finalized_png_arm(shell::Request& request);
void recover_finalize_arm(shell::Request& request);

}  // namespace qv::capture
