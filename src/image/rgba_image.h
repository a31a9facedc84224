#pragma once
// An 8-bit RGBA image: 4 bytes a pixel (red, green, blue, alpha), rows from top
// to bottom with no gap between them. Sizes are physical pixels.

#include <sys/mman.h>
#include <unistd.h>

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
  RgbaImage(uint32_t w, uint32_t h) : width(w), height(h) {
    size_t bytes = size_t(w) * h * 4;
    pixels.reserve(bytes);
    prefer_huge_pages(pixels.data(), bytes);
    pixels.resize(bytes);
  }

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

  // A screen-sized buffer is fresh memory each time; touched in 4 KiB pages a
  // 4K frame costs some 8000 page faults, which on a virtual machine take
  // longer than reading and encoding the pixels. Asked before the first touch,
  // the kernel backs it with 2 MiB pages where it can. Only a hint.
  static void prefer_huge_pages(void* start, size_t bytes) {
    constexpr size_t kHuge = size_t(2) << 20;
    if (bytes < 2 * kHuge) return;
    auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t first = (uintptr_t(start) + page - 1) & ~(page - 1);
    uintptr_t end = (uintptr_t(start) + bytes) & ~(page - 1);
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
};

}  // namespace qv::image
