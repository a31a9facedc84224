#pragma once
// UUIDs are read in any standard text form and always written as 36-character
// lower-case hyphenated text.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Uuid {
 public:
  Uuid() = default;  // the nil UUID
  explicit Uuid(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

  static Uuid random();  // version 4
  // Accepts hyphenated ("67e55044-10b1-426f-9247-bb680e5fe0c8"), simple (32 hex
  // digits), braced ("{…}") and URN ("urn:uuid:…") forms, in any letter case.
  static std::optional<Uuid> parse(std::string_view text);

  std::string str() const;
  const std::array<uint8_t, 16>& bytes() const { return bytes_; }
  bool is_nil() const;

  auto operator<=>(const Uuid&) const = default;

 private:
  std::array<uint8_t, 16> bytes_{};
};

}  // namespace qv

template <>
struct std::hash<qv::Uuid> {
  size_t operator()(const qv::Uuid& id) const noexcept;
};
