#pragma once
// The header check both processes run before anything is decoded: only the
// signature and IHDR are read, and a memory budget over the sizes decoding
// would take refuses images that are too large at no cost.

#include <cstdint>
#include <optional>
#include <span>

namespace qv::clipboard {

struct PngHeaderFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bit_depth = 0;
  uint8_t colour_type = 0;
  bool interlaced = false;
  uint64_t raw_size = 0;      // filtered scanlines the image data inflates to
  uint64_t decoded_size = 0;  // what the decoder delivers (RGBA8, or grey+alpha)
  uint64_t expanded_size = 0; // grey+alpha widened to RGBA8; 0 otherwise
};

inline constexpr uint64_t kMaxPixels = 134217728;
inline constexpr uint64_t kDecoderWorkingLimit = 8388608;  // 8 MiB
inline constexpr uint64_t kMemoryBudget = 805306368;       // 768 MiB

std::optional<PngHeaderFacts> inspect_png_header(std::span<const uint8_t> png);
std::optional<uint64_t> png_raw_data_size(uint32_t width, uint32_t height, uint8_t colour_type, uint8_t bit_depth,
                                          bool interlaced);
bool within_memory_budget(uint64_t payload, const PngHeaderFacts& facts);

// inspect_png_header and the budget together, as every caller applies them.
std::optional<PngHeaderFacts> check_png_payload(std::span<const uint8_t> png);

}  // namespace qv::clipboard
