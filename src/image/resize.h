#pragma once
// Resampling with a radius-3 Lanczos filter, each channel on its own (alpha is
// not premultiplied). Upscaling and downscaling both go through it.

#include <cstdint>

#include "image/rgba_image.h"

namespace qv::image {

// A copy when the size is unchanged; an empty image when either target side
// or the source is empty.
RgbaImage resize_lanczos3(const RgbaImage& source, uint32_t width, uint32_t height);

}  // namespace qv::image
