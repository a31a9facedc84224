#pragma once
// The uncompressed second clipboard form of an image: a BMP file with a
// 124-byte version 5 header, 32 bits a pixel (BGRA with explicit masks),
// sRGB, rows bottom to top.

#include <cstdint>
#include <vector>

#include "image/rgba_image.h"

namespace qv::clipboard {

std::vector<uint8_t> encode_bitmap_v5(const image::RgbaImage& image);

}  // namespace qv::clipboard
