#pragma once
// The clipboard transfer as the core wires it: its trace lines go to the
// support trace, and a capture's clean-up reaches its owned copies.

namespace qv::app {

void connect_clipboard_transfer();

// The executable's own copies start their helper child from a spare made ready
// ahead: the first by start_clipboard_helper_spare, the next after each copy.
void use_clipboard_helper_spares();
// Once this process is the instance that runs (a second start hands over and
// ends without one).
void start_clipboard_helper_spare();

// For end-to-end checks, in automation runs only: QUORVANE_E2E_CLIPBOARD_REFUSALS=N
// makes the first N copies hand the real helper child a payload identity that
// names no file, so the child refuses the payload as it would a replaced one.
void apply_automation_clipboard_refusals();

}  // namespace qv::app
