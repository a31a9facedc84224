#pragma once
// PNG for captured images: truecolour with alpha, 8 bits, no interlace, no
// colour profile. By default encoding favours speed (the Up filter, the
// fastest deflate level: on screen content that is both the quickest and
// among the smallest, as rows repeat the row above); callers that keep large
// images ask for a stronger level. Decoding gives RGBA whatever the file's colour
// type.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/rgba_image.h"

namespace qv::image {

enum class PngRowFilter { None, Sub, Up };

struct PngOptions {
  PngRowFilter filter = PngRowFilter::Up;
  int level = 1;  // deflate level 0 … 9
};

// An image given row by row: each entry points at `width` × 4 bytes of RGBA.
// Lets rows that live in other buffers be encoded without first being copied
// into one image; the rows must outlive the call.
struct RgbaRows {
  uint32_t width = 0;
  std::vector<const uint8_t*> rows;
};

// Errors are the encoder's own texts.
Result<std::vector<uint8_t>> encode_png(const RgbaImage& image, const PngOptions& options = {});
Result<std::vector<uint8_t>> encode_png(const RgbaRows& image, const PngOptions& options = {});
Result<RgbaImage> decode_png(std::span<const uint8_t> bytes);

}  // namespace qv::image
