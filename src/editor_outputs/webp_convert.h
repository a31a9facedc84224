#pragma once
// Lossy WebP for pages whose web view cannot encode it: Base64 of an encoded
// image in, Base64 of the WebP file out, alpha kept.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::editor_outputs {

// WebP's own limit on either side.
inline constexpr uint32_t kMaxWebpSide = 16'383;
// Pixels one conversion may decode (RGBA plus the encoder's ARGB copy).
inline constexpr uint64_t kMaxWebpPixels = uint64_t(1) << 27;

// Absent gives 90; up to 1 is a fraction, above 1 a percentage; clamped to 0..100.
float webp_quality(std::optional<double> requested);

// The steps after the arguments: Base64, image, encode; the reply is Base64.
Result<std::string> convert_to_webp(const std::string& image_base64, float quality);

// Padded standard Base64, or "Base64 decode failed: " and why not.
Result<std::vector<uint8_t>> decode_image_base64(const std::string& text);

// The steps after the Base64: header checks, decode, encode.
Result<std::vector<uint8_t>> png_to_webp(std::vector<uint8_t> png, float quality);

// The encoder alone, on RGBA pixels.
Result<std::vector<uint8_t>> encode_webp(const uint8_t* rgba, uint32_t width, uint32_t height, float quality);

}  // namespace qv::editor_outputs
