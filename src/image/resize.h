#pragma once
// Separable resampling, each channel on its own (alpha is not premultiplied).
// The filter's support widens with the reduction ratio when shrinking, so
// every source pixel contributes. Lanczos (radius 3) keeps edges sharp for
// images people look at; the triangle (linear) filter is the cheap one for
// matching work and animation frames.

#include <cstdint>
#include <utility>

#include "image/grey_image.h"
#include "image/rgba_image.h"

namespace qv::image {

// A copy when the size is unchanged; an empty image when either target side
// or the source is empty.
RgbaImage resize_lanczos3(const RgbaImage& source, uint32_t width, uint32_t height);
RgbaImage resize_triangle(const RgbaImage& source, uint32_t width, uint32_t height);
GreyImage resize_triangle(const GreyImage& source, uint32_t width, uint32_t height);

// Only the result's columns [x0, x1), as resize_triangle gives them; the
// others stay 0 (all are kept when the size is unchanged). For work that
// looks at part of an image, such as the scroll matcher's middle columns.
GreyImage resize_triangle_columns(const GreyImage& source, uint32_t width, uint32_t height, uint32_t x0,
                                  uint32_t x1);
// The source columns [first, last) that those result columns are made from.
std::pair<uint32_t, uint32_t> triangle_source_columns(uint32_t source_width, uint32_t width, uint32_t x0,
                                                      uint32_t x1);

}  // namespace qv::image
