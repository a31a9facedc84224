#pragma once
#include <string>
#include <string_view>

namespace qv::translation {

// The code a failure text stands for: what comes before its first colon,
// trimmed of white space ("NETWORK_ERROR: ..." gives "NETWORK_ERROR").
std::string failure_code(std::string_view text);

}  // namespace qv::translation
