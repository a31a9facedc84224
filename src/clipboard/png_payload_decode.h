#pragma once
// The helper child's decoder: any supported PNG to 8-bit RGBA, within the
// header check's budget, with libpng's own working memory capped.

#include <optional>
#include <span>

#include "image/rgba_image.h"

namespace qv::clipboard {

std::optional<image::RgbaImage> decode_payload_png(std::span<const uint8_t> png);

}  // namespace qv::clipboard
