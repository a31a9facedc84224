#pragma once
// Services of later subsystems that start-up, the exit path and the
// dispatcher call. Until a subsystem provides its own, neighbours_pending.cpp
// holds the behaviour of "nothing of that kind exists yet".

namespace qv::app {

// One pass over the clipboard-helper children: true when none is left.
bool reap_clipboard_helpers();

}  // namespace qv::app
