/*
 * Decodes PNG bytes to RGBA by trying the fast reader first and falling back to libpng's
 * simplified API, which reads the header, bounds the pixel count, then fills a freshly sized
 * RgbaImage.
 */
#include <png.h>

#include "image/png.h"
#include "image/png_fast_decode.h"

namespace qv::image {
namespace {
// 2^28 pixels, e.g. 16384 × 16384, or 1 GiB at four bytes each.
constexpr uint64_t kMaxDecodedPixels = uint64_t(1) << 28;
}

Result<RgbaImage> decode_png_libpng(std::span<const uint8_t> bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    std::string error = png.message;
    png_image_free(&png);
    return Err{std::move(error)};
  }
  // Bounds the allocation a hostile header could ask for.
  if (uint64_t(png.width) * png.height > kMaxDecodedPixels) {
    png_image_free(&png);
    return Err_text("PNG image is too large");
  }
  png.format = PNG_FORMAT_RGBA;
  RgbaImage image(png.width, png.height);
  // A row stride of 0 lets libpng use the packed width × 4 that RgbaImage's rows have.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    std::string error = png.message;
    png_image_free(&png);
    return Err{std::move(error)};
  }
  return image;
}

Result<RgbaImage> decode_png(std::span<const uint8_t> bytes) {
  // Any file the fast reader declines or fails on goes to libpng, whose message becomes the error.
  if (auto fast = decode_png_fast(bytes)) return std::move(*fast);
  return decode_png_libpng(bytes);
}

}  // namespace qv::image
