#pragma once
// Writing to a socket whose peer may be gone.

#include <string_view>

namespace qv {

// Sends all of text; false when the peer went away or another error ended it.
// A vanished peer is an error here, never a SIGPIPE.
bool send_all(int fd, std::string_view text);

}  // namespace qv
