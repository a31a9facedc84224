#pragma once
// The common case of decode_png, read without libpng: 8-bit truecolour (with
// or without alpha), not interlaced, holding nothing that could change the
// pixels (no gamma, colour profile or transparency chunk). Its compressed
// data is inflated in one call by libdeflate, two to three times zlib's speed
// (a screen's PNG is checked this way before every quick-markup promotion
// and clipboard copy). Anything else, and any fault at all, is left to
// libpng, which then gives the verdict and its own message. The pixels are
// the same either way: the format fixes them.

#include <cstdint>
#include <optional>
#include <span>

#include "base/result.h"
#include "image/rgba_image.h"

namespace qv::image {

// The decoded image, or nothing when the file is not one this reader takes.
std::optional<RgbaImage> decode_png_fast(std::span<const uint8_t> bytes);

// libpng's reading of any PNG (what decode_png does past the fast case).
Result<RgbaImage> decode_png_libpng(std::span<const uint8_t> bytes);

}  // namespace qv::image
