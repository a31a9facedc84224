/*
 * Judges a PNG payload from its header alone. inspect_png_header validates the signature, the IHDR
 * chunk, the colour type and the depth. It then derives the size of the raw filtered data, summed
 * over the seven interlace passes when interlaced, and the sizes of the decoded buffers.
 * within_memory_budget adds these to the payload size and a fixed decoder allowance and compares
 * the total with kMemoryBudget. check_png_payload applies both.
 */
#include "clipboard/png_check.h"

#include <algorithm>
#include <array>

#include "clipboard/payload_file.h"

namespace qv::clipboard {
namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int samples_per_pixel(uint8_t colour_type) {
  switch (colour_type) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

bool valid_depth(uint8_t colour_type, uint8_t depth) {
  switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return false;
  }
}

// One filter byte per row plus the row's bits rounded up to whole bytes: width 5, one sample and
// depth 1 give 5 bits, so 1 + 0 + 1 = 2 bytes.
std::optional<uint64_t> row_size(uint64_t width, int samples, uint8_t depth) {
  uint64_t bits = 0;
  if (__builtin_mul_overflow(width, uint64_t(samples) * depth, &bits)) return std::nullopt;
  return 1 + bits / 8 + (bits % 8 ? 1 : 0);
}

std::optional<uint64_t> pass_bytes(uint64_t width, uint64_t height, int samples, uint8_t depth) {
  // An empty pass, which small interlaced images can have, adds no bytes, not even filter bytes.
  if (width == 0 || height == 0) return uint64_t(0);
  auto row = row_size(width, samples, depth);
  uint64_t total = 0;
  if (!row || __builtin_mul_overflow(height, *row, &total)) return std::nullopt;
  return total;
}

uint64_t pass_extent(uint32_t size, uint32_t offset, uint32_t step) {
  // Pixels of one pass along one axis: size 10, offset 4 and step 8 give (10 - 4 + 7) / 8 = 1. A
  // size not beyond the offset gives 0.
  return size <= offset ? 0 : (uint64_t(size) - offset + step - 1) / step;
}

}  // namespace

std::optional<uint64_t> png_raw_data_size(uint32_t width, uint32_t height, uint8_t colour_type, uint8_t bit_depth,
                                          bool interlaced) {
  const int samples = samples_per_pixel(colour_type);
  if (!interlaced) return pass_bytes(width, height, samples, bit_depth);
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  // Each entry holds the first column and row of a pass and its column and row steps.
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const auto& p : kAdam7) {
    auto bytes = pass_bytes(pass_extent(width, p.x0, p.dx), pass_extent(height, p.y0, p.dy), samples, bit_depth);
    if (!bytes || __builtin_add_overflow(total, *bytes, &total)) return std::nullopt;
  }
  return total;
}

std::optional<PngHeaderFacts> inspect_png_header(std::span<const uint8_t> png) {
  // 33 bytes hold the 8-byte signature plus a whole IHDR chunk: 4 bytes of length, 4 of type, 13
  // of data and 4 of CRC.
  if (png.size() < 33 || png.size() > kMaxPayloadBytes) return std::nullopt;
  const uint8_t* b = png.data();
  if (!std::equal(kSignature.begin(), kSignature.end(), b)) return std::nullopt;
  if (be32(b + 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  PngHeaderFacts f;
  f.width = be32(b + 16);
  f.height = be32(b + 20);
  if (f.width == 0 || f.height == 0) return std::nullopt;
  f.bit_depth = b[24];
  f.colour_type = b[25];
  if (!valid_depth(f.colour_type, f.bit_depth)) return std::nullopt;
  // Compression and filter method must be 0, and the interlace method 0 or 1.
  if (b[26] != 0 || b[27] != 0 || b[28] > 1) return std::nullopt;
  f.interlaced = b[28] == 1;
  const uint64_t pixels = uint64_t(f.width) * f.height;
  if (pixels > kMaxPixels) return std::nullopt;
  auto raw = png_raw_data_size(f.width, f.height, f.colour_type, f.bit_depth, f.interlaced);
  if (!raw) return std::nullopt;
  f.raw_size = *raw;
  const bool grey = f.colour_type == 0 || f.colour_type == 4;
  // Grey types get 2 bytes per pixel plus a 4-byte expanded copy. A 100 by 100 grey image gives
  // 20000 and 40000; a colour one gives 40000 and 0.
  f.decoded_size = pixels * (grey ? 2 : 4);
  f.expanded_size = grey ? pixels * 4 : 0;
  return f;
}

bool within_memory_budget(uint64_t payload, const PngHeaderFacts& f) {
  uint64_t sum = payload;
  // Each addition is checked, so an overflow fails the budget instead of wrapping below it.
  for (uint64_t part : {f.raw_size, f.decoded_size, f.expanded_size, kDecoderWorkingLimit})
    if (__builtin_add_overflow(sum, part, &sum)) return false;
  return sum <= kMemoryBudget;
}

std::optional<PngHeaderFacts> check_png_payload(std::span<const uint8_t> png) {
  auto facts = inspect_png_header(png);
  if (!facts || !within_memory_budget(png.size(), *facts)) return std::nullopt;
  return facts;
}

}  // namespace qv::clipboard
