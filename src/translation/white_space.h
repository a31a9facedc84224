#pragma once
// Trimming by Unicode's White_Space property: the ASCII blanks and controls
// 9-13, U+0085, no-break spaces, the typographic spaces U+2000-200A, the line
// and paragraph separators and the ideographic space. Zero-width characters
// such as U+200B are not white space.

#include <string_view>

namespace qv::translation {

// The text without white space at either end. Bytes that are not UTF-8 are
// not white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace qv::translation
