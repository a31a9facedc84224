#pragma once
// Long arrays of byte values inside a reply's JSON text (an image written as
// an array of numbers), found so the bridge can carry them as bytes: a page
// parsing millions of digits spends far longer than decoding the bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::shell {

struct SplitJson {
  // The text around the arrays: pieces[0], arrays[0], pieces[1], ... ; one
  // piece more than there are arrays.
  std::vector<std::string> pieces;
  std::vector<std::vector<uint8_t>> arrays;
};

// Takes out every array of at least min_length integers 0 to 255 written
// plainly (no spaces, no signs, fractions or leading zeros), as the core
// writes them; anything else, and all of every string, stays in the text.
SplitJson split_byte_arrays(std::string_view json, std::size_t min_length);

// The JSON text with each array written back as numbers.
std::string join_byte_arrays(const SplitJson& split);

}  // namespace qv::shell
