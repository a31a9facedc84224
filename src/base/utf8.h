#pragma once
// Whether bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing past U+10FFFF. Names and lines from outside are checked with it
// before they are used as text.

#include <string_view>

namespace qv {

bool is_valid_utf8(std::string_view s);

}  // namespace qv
