#pragma once
// Scrolled "documents" of seeded noise and the frames a capture would keep
// of them, for the stitcher's tests and benchmark.

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "recording/scroll_frame.h"

namespace qv::recording::testing {

struct NoiseDocument {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;

  NoiseDocument(uint32_t w, uint32_t h, uint32_t seed) : width(w), height(h), rgba(size_t(w) * h * 4) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      uint32_t v = rng();
      rgba[i] = uint8_t(v);
      rgba[i + 1] = uint8_t(v >> 8);
      rgba[i + 2] = uint8_t(v >> 16);
      rgba[i + 3] = 255;
    }
  }

  // The rows [top, top + rows) as a frame.
  ScrollFrame frame(uint32_t top, uint32_t rows) const {
    ScrollFrame f;
    f.width = width;
    f.height = rows;
    f.rgba.assign(rgba.begin() + ptrdiff_t(size_t(top) * width * 4),
                  rgba.begin() + ptrdiff_t(size_t(top + rows) * width * 4));
    return f;
  }

  std::vector<uint8_t> rows(uint32_t top, uint32_t count) const {
    return {rgba.begin() + ptrdiff_t(size_t(top) * width * 4), rgba.begin() + ptrdiff_t(size_t(top + count) * width * 4)};
  }
};

inline ScrollFrame solid_frame(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  ScrollFrame f;
  f.width = w;
  f.height = h;
  f.rgba.resize(size_t(w) * h * 4);
  for (size_t i = 0; i < f.rgba.size(); i += 4) {
    f.rgba[i] = r;
    f.rgba[i + 1] = g;
    f.rgba[i + 2] = b;
    f.rgba[i + 3] = 255;
  }
  return f;
}

}  // namespace qv::recording::testing
