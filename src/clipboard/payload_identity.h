#pragma once
// Which file a payload path names: the device and inode numbers of the file,
// read from an open descriptor. On the child's command line it is written as
// "<device>:<inode>" in decimal. Device numbers may use all 64 bits, so both
// parts are read as 64-bit numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::clipboard {

struct PayloadIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const PayloadIdentity&) const = default;
  std::string text() const;
};

// Exactly one ":" with an unsigned decimal number on each side: digits only,
// optionally after one "+"; no sign, no space; each side fits 64 bits.
std::optional<PayloadIdentity> parse_payload_identity(std::string_view text);

// The identity of an open descriptor, none when fstat fails.
std::optional<PayloadIdentity> identity_of_fd(int fd);

}  // namespace qv::clipboard
