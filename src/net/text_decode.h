#pragma once
// Reply bodies as text: decoded by the charset their content type names (UTF-8
// when none or an unknown one), undecodable bytes replaced by U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::net {

// The charset parameter of a Content-Type value, lower-cased; "" when none.
std::string charset_of(std::string_view content_type);

std::string decode_body_text(std::string_view body, std::string_view content_type);

// Valid UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The longest prefix of a UTF-8 text of at most max bytes that ends on a
// character boundary.
std::string_view utf8_prefix(std::string_view text, size_t max);

// A reply body as text for messages: "" when the body could not be read; a
// body cut at its limit loses the character the cut went through; at most
// max bytes.
struct Response;
std::string reply_text(const Response& response, size_t max);

}  // namespace qv::net
