#pragma once
// Command arms of the quick-markup completions; each waits on clean-up steps
// (the copy on the clipboard transfer too), so all run on the blocking pool.

#include "shell/request.h"

namespace qv::capture {

void complete_quick_markup_copy_arm(shell::Request& request);
void complete_quick_markup_save_arm(shell::Request& request);
void cancel_quick_markup_session_arm(shell::Request& request);

}  // namespace qv::capture
