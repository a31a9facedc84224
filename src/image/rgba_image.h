#pragma once
// An 8-bit RGBA image: 4 bytes a pixel (red, green, blue, alpha), rows from top
// to bottom with no gap between them. Sizes are physical pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::image {

struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;

  RgbaImage() = default;
  // A zero-filled (transparent black) image.
  RgbaImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}

  bool empty() const { return width == 0 || height == 0; }
  // Whether the buffer holds width × height pixels; false also when that product
  // does not fit in memory sizes.
  bool complete() const {
    size_t px = 0, bytes = 0;
    if (__builtin_mul_overflow(size_t(width), size_t(height), &px)) return false;
    if (__builtin_mul_overflow(px, size_t(4), &bytes)) return false;
    return pixels.size() >= bytes;
  }
  uint8_t* row(uint32_t y) { return pixels.data() + size_t(y) * width * 4; }
  const uint8_t* row(uint32_t y) const { return pixels.data() + size_t(y) * width * 4; }
  const uint8_t* at(uint32_t x, uint32_t y) const { return row(y) + size_t(x) * 4; }
};

}  // namespace qv::image
