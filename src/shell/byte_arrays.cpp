/*
 * Splits JSON text into pieces around plain byte arrays and joins them back. split_byte_arrays
 * scans character by character, skipping string contents together with their escapes, and tries
 * each '[' found outside a string as a byte array. join_byte_arrays writes each array back between
 * the pieces, in order.
 */
#include "shell/byte_arrays.h"

#include <array>
#include <optional>

namespace qv::shell {
namespace {

void append_byte_array(std::string& out, const std::vector<uint8_t>& bytes) {
  // The decimal text of every value from 0 to 255 is built once, on the first call.
  static const auto digits = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) t[i] = std::to_string(i);
    return t;
  }();
  out.push_back('[');
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    out.append(digits[bytes[i]]);
  }
  out.push_back(']');
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The byte array starting at json[at] == '[', with the position after its
// ']'; nothing when it holds anything but plain byte values.
std::optional<std::pair<std::vector<uint8_t>, std::size_t>> byte_array_at(std::string_view json, std::size_t at,
                                                                        std::size_t min_length) {
  std::size_t i = at + 1;
  if (i >= json.size() || !digit(json[i])) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (;;) {
    std::size_t start = i;
    unsigned value = 0;
    while (i < json.size() && digit(json[i]) && i - start < 4) value = value * 10 + unsigned(json[i++] - '0');
    const std::size_t length = i - start;
    if (length == 0 || length > 3 || value > 255 || (length > 1 && json[start] == '0')) return std::nullopt;
    bytes.push_back(uint8_t(value));
    // Text that ends inside the array is not taken.
    if (i >= json.size()) return std::nullopt;
    if (json[i] == ']') break;
    if (json[i] != ',') return std::nullopt;
    ++i;
  }
  // With min_length 3, "[1,2]" stays in the text.
  if (bytes.size() < min_length) return std::nullopt;
  return std::make_pair(std::move(bytes), i + 1);
}

}  // namespace

SplitJson split_byte_arrays(std::string_view json, std::size_t min_length) {
  SplitJson out;
  out.pieces.emplace_back();
  std::size_t copied = 0;  // json[copied, i) is not yet in a piece
  bool in_string = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      // Skipping the character after a backslash keeps an escaped quote from ending the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
      continue;
    }
    if (c != '[') continue;
    auto found = byte_array_at(json, i, min_length);
    if (!found) continue;
    out.pieces.back().append(json.substr(copied, i - copied));
    out.arrays.push_back(std::move(found->first));
    out.pieces.emplace_back();
    copied = found->second;
    // The loop's ++i then resumes the scan just after the array's ']'.
    i = copied - 1;
  }
  out.pieces.back().append(json.substr(copied));
  return out;
}

std::string join_byte_arrays(const SplitJson& split) {
  std::size_t size = 0;
  for (const auto& p : split.pieces) size += p.size();
  // At most four characters a byte (three digits and a comma) plus the brackets bound the reserve.
  for (const auto& a : split.arrays) size += a.size() * 4 + 2;
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < split.pieces.size(); ++i) {
    out.append(split.pieces[i]);
    if (i < split.arrays.size()) append_byte_array(out, split.arrays[i]);
  }
  return out;
}

}  // namespace qv::shell
