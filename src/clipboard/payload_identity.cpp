/*
 * Reads the device and inode pair of an open descriptor, and parses the "<device>:<inode>" text
 * that PayloadIdentity::text writes.
 */
#include "clipboard/payload_identity.h"

#include <sys/stat.h>

namespace qv::clipboard {
namespace {

std::optional<uint64_t> parse_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // Both steps check for overflow, so "18446744073709551616" is rejected instead of wrapping; a
    // lone "+" is rejected as empty.
    if (__builtin_mul_overflow(v, uint64_t(10), &v) || __builtin_add_overflow(v, uint64_t(c - '0'), &v))
      return std::nullopt;
  }
  return v;
}

}  // namespace

std::string PayloadIdentity::text() const { return std::to_string(device) + ":" + std::to_string(inode); }

std::optional<PayloadIdentity> parse_payload_identity(std::string_view text) {
  auto colon = text.find(':');
  // A second colon, as in "1:2:3", rejects the text.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  auto device = parse_decimal(text.substr(0, colon));
  auto inode = parse_decimal(text.substr(colon + 1));
  if (!device || !inode) return std::nullopt;
  return PayloadIdentity{*device, *inode};
}

std::optional<PayloadIdentity> identity_of_fd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return PayloadIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

}  // namespace qv::clipboard
