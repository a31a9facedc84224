#pragma once
// Reading pixels of a drawable (the root or a window's pixmap) as RGBA.
// MIT-SHM (the server writes into a shared memory file we map) is the fast
// path; a plain GetImage is the fallback when the extension is missing or
// refuses.

#include <cstdint>
#include <memory>
#include <mutex>

#include "image/rgba_image.h"
#include "platform/x11/screen_x11_connection.h"

namespace qv::platform::x11 {

class PixelReader {
 public:
  explicit PixelReader(std::shared_ptr<Connection> connection);
  ~PixelReader();

  // depth: the drawable's depth (24 gives opaque pixels, 32 keeps the alpha
  // byte).
  Result<image::RgbaImage> read(xcb_drawable_t drawable, uint8_t depth, int16_t x, int16_t y, uint16_t width,
                                uint16_t height);
  bool uses_shm() const { return shm_available_; }

 private:
  Result<image::RgbaImage> read_shm(xcb_drawable_t drawable, uint8_t depth, int16_t x, int16_t y,
                                    uint16_t width, uint16_t height);
  Result<image::RgbaImage> read_plain(xcb_drawable_t drawable, uint8_t depth, int16_t x, int16_t y,
                                      uint16_t width, uint16_t height);
  Status ensure_segment(size_t bytes);
  void release_segment();

  std::shared_ptr<Connection> connection_;
  bool shm_available_ = false;
  std::mutex mutex_;  // one shared segment, reused while large enough
  uint32_t segment_ = 0;
  uint8_t* mapping_ = nullptr;
  size_t mapping_size_ = 0;
};

// Converts 32-bit ZPixmap data of the screen's little-endian xRGB layout to
// RGBA. alpha: take the top byte (depth 32) instead of making pixels opaque.
void xrgb_to_rgba(const uint8_t* src, uint8_t* dst, size_t pixels, bool alpha);

}  // namespace qv::platform::x11
