#pragma once
// PNG for captured images. Encoding favours speed over size: truecolour with
// alpha, 8 bits, no interlace, no row filter, zlib's fastest level, no
// colour profile. Decoding gives RGBA whatever the file's colour type.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/rgba_image.h"

namespace qv::image {

// Errors are the encoder's own texts.
Result<std::vector<uint8_t>> encode_png(const RgbaImage& image);
Result<RgbaImage> decode_png(std::span<const uint8_t> bytes);

}  // namespace qv::image
