/*
 * Converts focus handles to and from the text form "windows:" followed by hexadecimal digits.
 */
#include <cstdio>

#include "platform/focus.h"

namespace qv::platform {

std::string format_focus_handle(uint64_t handle) {
  char buf[24];
  // %llx gives lower-case digits without padding; 24 bytes hold the 16 digits of the largest value
  // plus the terminator.
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(handle));
  return std::string("windows:") + buf;
}

std::optional<uint64_t> parse_focus_handle(std::string_view text) {
  // Space, tab, newline, vertical tab, form feed and carriage return count as white space.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  constexpr std::string_view kPrefix = "windows:";
  if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // Stops before bits would be shifted out: once value exceeds 2^60-1, another digit cannot fit.
    // "windows:ffffffffffffffff" passes, while one more digit fails; leading zeros keep value at 0
    // and never trip this.
    if (value > (UINT64_MAX >> 4)) return std::nullopt;
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  return value;
}

}  // namespace qv::platform
