#pragma once
// Command arms of the coordinator's asynchronous commands; the dispatcher runs
// each inside a task on the async runtime.

#include "command/command.h"

namespace qv::capture {

void acquire_capture_arm(shell::Request& request);
void cancel_capture_arm(shell::Request& request);
void acknowledge_legacy_consumer_arm(shell::Request& request);

}  // namespace qv::capture
