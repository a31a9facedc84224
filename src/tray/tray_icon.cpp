/*
 * Hands out the PNG embedded in the executable and decodes a PNG into the platform's icon image
 * with libpng's simplified API. The image keeps both the 8-bit RGBA pixels and the original PNG
 * bytes.
 */
#include "tray/tray_icon.h"

#include <png.h>

#include <string>

namespace qv::tray {

extern const uint8_t kTrayIconPng[];
extern const size_t kTrayIconPngSize;

std::span<const uint8_t> embedded_tray_icon_png() { return {kTrayIconPng, kTrayIconPngSize}; }

Result<platform::TrayIconImage> decode_tray_icon(std::span<const uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    // The decoder's message is copied before png_image_free, so the error text comes from the
    // image struct.
    std::string message = image.message;
    png_image_free(&image);
    return Err{message};
  }
  // The output format is set after the header is read and before sizing. PNG_IMAGE_SIZE then gives
  // 4 bytes per pixel, so 32x32 needs 4096 bytes.
  image.format = PNG_FORMAT_RGBA;
  platform::TrayIconImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows matching the buffer sized above.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return Err{message};
  }
  out.png.assign(png.begin(), png.end());
  return out;
}

}  // namespace qv::tray
