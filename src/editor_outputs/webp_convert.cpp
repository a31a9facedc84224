/*
 * Turns base64 PNG text into base64 lossy WebP text in three steps. decode_image_base64 undoes the
 * base64, and on failure explains which symbol or padding broke it. png_to_webp checks the size
 * the PNG header claims before any pixel is decoded, then decodes to RGBA. encode_webp runs
 * libwebp into an in-memory writer. Each step's failure comes back as text prefixed with the step
 * that failed, and convert_to_webp chains the steps. webp_quality normalises the quality a caller
 * asks for, and callers pass that value in as quality.
 */
#include "editor_outputs/webp_convert.h"

#include <webp/encode.h>

#include <algorithm>
#include <cstring>

#include "image/base64.h"
#include "image/png.h"

namespace qv::editor_outputs {
namespace {

// The standard alphabet only; '=' is counted apart by the caller, so it is not a symbol here.
bool base64_symbol(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Why a text is no padded standard Base64, in the decoder's usual words.
std::string base64_fault(const std::string& text) {
  // Runs only after decoding failed. Once a '=' has been seen, any later non-'=' byte is reported
  // at its offset. For example, "QQ=A" gives "Invalid symbol 65, offset 3.".
  std::size_t pad = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      ++pad;
      continue;
    }
    if (pad > 0 || !base64_symbol(c)) return "Invalid symbol " + std::to_string(c) + ", offset " + std::to_string(i) + ".";
  }
  // With every symbol valid, a length that is not a multiple of four or more than two '=' is a
  // padding fault. Anything else falls back to blaming the last symbol.
  if (text.size() % 4 != 0 || pad > 2) return "Invalid padding";
  return "Invalid last symbol";
}

// PNG stores integers big-endian: bytes 00 00 01 00 read as 256.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The size a PNG header claims, checked before a single pixel is allocated.
Status check_png_header(std::span<const uint8_t> bytes) {
  // Bytes 8 to 11 hold the first chunk's length, 12 to 15 its type, which must be IHDR, and 16 to
  // 23 the width and height.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return Err_text("Failed to load image: The image format could not be determined");
  if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return Err_text("Failed to load image: the PNG header is incomplete");
  uint32_t width = be32(bytes.data() + 16), height = be32(bytes.data() + 20);
  if (width == 0 || height == 0) return Err_text("Failed to load image: the PNG header gives no size");
  // The side limit comes first, so 16384x10 reports "larger than WebP allows" rather than the
  // pixel-count text.
  if (width > kMaxWebpSide || height > kMaxWebpSide)
    return Err{"Image of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels is larger than WebP allows (16383 pixels a side)"};
  // The product is taken in 64 bits, so two sides that each pass the side check cannot overflow
  // before the comparison.
  if (uint64_t(width) * height > kMaxWebpPixels)
    return Err{"Image of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels is too large to convert to WebP"};
  return {};
}

// Both memory codes share one text; any code not listed becomes "encoder failure".
const char* encoder_fault(WebPEncodingError code) {
  switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "the image size is outside WebP's limits";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "the encoded file would be too big";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION: return "invalid configuration";
    default: return "encoder failure";
  }
}

}  // namespace

// No request gives 90. Values up to 1 count as fractions, so 0.8 becomes 80 and 1 becomes 100.
// Larger values are percentages, and 150 clamps to 100. A negative value such as -0.5 becomes -50
// and clamps to 0.
float webp_quality(std::optional<double> requested) {
  if (!requested) return 90.0f;
  float q = static_cast<float>(*requested);
  if (q <= 1.0f) q *= 100.0f;
  return std::clamp(q, 0.0f, 100.0f);
}

Result<std::vector<uint8_t>> encode_webp(const uint8_t* rgba, uint32_t width, uint32_t height, float quality) {
  WebPConfig config;
  // The preset fills every config field from the quality; the lines after it then pin lossy coding
  // with compressed alpha.
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, quality)) return Err_text("WebP encoding failed: invalid configuration");
  config.lossless = 0;
  config.alpha_compression = 1;
  config.quality = quality;
  // The analysis and the alpha plane on threads of their own: the same file, sooner.
  config.thread_level = 1;
  // Rejects values outside libwebp's ranges before any picture memory is allocated.
  if (!WebPValidateConfig(&config)) return Err_text("WebP encoding failed: invalid configuration");

  // The pixels go straight to the encoder's YUV planes. An ARGB picture is
  // turned into the very same planes inside the encode, by the same
  // conversion, after an extra copy of the whole image: the file is byte for
  // byte the same either way, transparent areas included.
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return Err_text("WebP encoding failed: invalid configuration");
  // With use_argb at 0, the import writes YUV and alpha planes directly.
  picture.use_argb = 0;
  picture.width = int(width);
  picture.height = int(height);
  // Rows are tightly packed RGBA, four bytes a pixel. The picture is freed on failure because the
  // import may already have allocated.
  if (!WebPPictureImportRGBA(&picture, rgba, int(width) * 4)) {
    WebPPictureFree(&picture);
    return Err_text("WebP encoding failed: out of memory");
  }
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = WebPEncode(&config, &picture) != 0;
  // The error code is read before WebPPictureFree, while the picture is still intact.
  const WebPEncodingError code = picture.error_code;
  WebPPictureFree(&picture);
  if (!ok) {
    WebPMemoryWriterClear(&writer);
    return Err{std::string("WebP encoding failed: ") + encoder_fault(code)};
  }
  // The bytes are copied out before the writer's own buffer is released.
  std::vector<uint8_t> out(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  return out;
}

Result<std::vector<uint8_t>> decode_image_base64(const std::string& text) {
  auto bytes = image::base64_decode(text);
  if (!bytes) return Err{"Base64 decode failed: " + base64_fault(text)};
  return std::move(*bytes);
}

// Takes the PNG by value so it can drop the compressed bytes itself.
Result<std::vector<uint8_t>> png_to_webp(std::vector<uint8_t> png, float quality) {
  if (auto header = check_png_header(png); !header.ok()) return Err{std::move(header).error()};
  auto decoded = image::decode_png(png);
  // The compressed bytes are released once the decode is done, so they are not held alongside the
  // encoder's buffers.
  png = {};
  if (!decoded.ok()) return Err{"Failed to load image: " + decoded.error()};
  return encode_webp(decoded->pixels.data(), decoded->width, decoded->height, quality);
}

// For example, an error from the header check passes through untouched, with no extra prefix
// added.
Result<std::string> convert_to_webp(const std::string& image_base64, float quality) {
  auto bytes = decode_image_base64(image_base64);
  if (!bytes.ok()) return Err{std::move(bytes).error()};
  auto webp = png_to_webp(std::move(*bytes), quality);
  if (!webp.ok()) return Err{std::move(webp).error()};
  return image::base64_encode(*webp);
}

}  // namespace qv::editor_outputs
