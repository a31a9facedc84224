#pragma once
// The clipboard transfer as the core wires it: its trace lines go to the
// support trace, and a capture's clean-up reaches its owned copies.

namespace qv::app {

void connect_clipboard_transfer();

}  // namespace qv::app
