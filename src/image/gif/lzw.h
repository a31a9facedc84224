#pragma once
// GIF's variable-length LZW over palette indices, packed into data
// sub-blocks of at most 255 bytes and closed by the zero-length block.

#include <cstdint>
#include <span>
#include <vector>

namespace qv::image::gif {

// Appends the minimum code size byte, the sub-blocks and the terminator.
// `min_code_size` is 2 to 8 and every index must be below 1 << min_code_size.
void append_lzw_image_data(std::vector<uint8_t>& out, std::span<const uint8_t> indices, int min_code_size);

// Bits needed for the largest index used, at least 2.
int min_code_size_for(std::span<const uint8_t> indices);

}  // namespace qv::image::gif
