#pragma once
#include <string_view>

namespace qv::net {

// The registered reason phrase of an HTTP status code; "" for a code without
// one.
std::string_view reason_phrase(long status);

}  // namespace qv::net
