#pragma once
// An 8-bit single-channel image, rows from top to bottom with no gap.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::image {

struct GreyImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;

  GreyImage() = default;
  GreyImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h, 0) {}

  bool empty() const { return width == 0 || height == 0; }
  bool complete() const { return pixels.size() >= size_t(width) * height; }
  uint8_t* row(uint32_t y) { return pixels.data() + size_t(y) * width; }
  const uint8_t* row(uint32_t y) const { return pixels.data() + size_t(y) * width; }
};

}  // namespace qv::image
