#pragma once
// Standard Base64 (RFC 4648 alphabet, with padding, no line breaks).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::image {

std::string base64_encode(std::span<const uint8_t> bytes);
// `prefix` followed by the Base64 text, built in one allocation (a data URL
// of a screen-sized PNG is tens of megabytes).
std::string base64_encode(std::string_view prefix, std::span<const uint8_t> bytes);
// Nothing when the text is not padded standard Base64.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace qv::image
