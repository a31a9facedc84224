/*
 * Generates, parses, prints and hashes UUIDs. parse strips an optional case-insensitive
 * "urn:uuid:" prefix or a pair of braces. It then reads hex digits in pairs into 16 bytes,
 * requiring hyphens at the four fixed places when the text is 36 characters long. random fills 16
 * bytes from getrandom and sets the version and variant bits.
 */
#include "base/uuid.h"

#include <sys/random.h>

#include <cstring>
#include <stdexcept>

namespace qv {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

Uuid Uuid::random() {
  std::array<uint8_t, 16> b{};
  size_t filled = 0;
  while (filled < b.size()) {
    // getrandom may return fewer bytes than asked; the loop continues from where it stopped.
    ssize_t n = getrandom(b.data() + filled, b.size() - filled, 0);
    if (n > 0) filled += static_cast<size_t>(n);
  }
  // The top nibble of byte 6 becomes 4, the version. The top two bits of byte 8 become binary 10,
  // the variant.
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);
  return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (starts_with_nocase(text, "urn:uuid:")) {
    text.remove_prefix(9);
  } else if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  bool hyphenated = text.size() == 36;
  if (!hyphenated && text.size() != 32) return std::nullopt;
  std::array<uint8_t, 16> b{};
  size_t out = 0;
  for (size_t i = 0; i < text.size();) {
    // In the 36-character form the hyphens sit at indexes 8, 13, 18 and 23, giving 8-4-4-4-12
    // digits.
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int hi = hex_value(text[i]);
    // The guard covers a trailing lone digit, and the check on out stops writes past 16 bytes.
    int lo = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
    if (hi < 0 || lo < 0 || out >= 16) return std::nullopt;
    b[out++] = static_cast<uint8_t>(hi << 4 | lo);
    i += 2;
  }
  if (out != 16) return std::nullopt;
  return Uuid(b);
}

std::string Uuid::str() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout.
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(digits[bytes_[i] >> 4]);
    s.push_back(digits[bytes_[i] & 0x0f]);
  }
  return s;
}

bool Uuid::is_nil() const {
  for (auto v : bytes_) {
    if (v) return false;
  }
  return true;
}

}  // namespace qv

size_t std::hash<qv::Uuid>::operator()(const qv::Uuid& id) const noexcept {
  uint64_t a = 0, b = 0;
  // The two 8-byte halves are read in host byte order and mixed into one 64-bit value before
  // hashing.
  std::memcpy(&a, id.bytes().data(), 8);
  std::memcpy(&b, id.bytes().data() + 8, 8);
  return std::hash<uint64_t>{}(a ^ (b * 0x9e3779b97f4a7c15ULL));
}
