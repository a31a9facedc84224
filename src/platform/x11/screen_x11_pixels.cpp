/*
 * Captures a rectangle of a drawable as RGBA. It uses MIT-SHM into a memfd segment when the server
 * supports attaching descriptors, and otherwise a plain GetImage whose pixels travel in the reply.
 * read first checks that the depth uses the 32-bit little-endian xRGB layout that xrgb_to_rgba
 * converts, then tries read_shm and falls back to read_plain on any failure. ensure_segment
 * creates the segment and reuses it while it is large enough, release_segment frees it, and mutex_
 * guards it for the whole of each shared-memory read.
 */
#include "platform/x11/screen_x11_pixels.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstring>

namespace qv::platform::x11 {
namespace {

// The layout every X server we target uses for depth 24 and 32: 32 bits a
// pixel, least significant byte first, red in bits 16–23.
bool standard_layout(const xcb_setup_t* setup, const xcb_screen_t* screen, uint8_t depth) {
  // Any other byte order is refused, because the conversion assumes least significant byte first.
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool bpp32 = false;
  // Finds the pixmap format for this depth; a depth with no format, or with other than 32 bits per
  // pixel, fails.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == depth) bpp32 = it.data->bits_per_pixel == 32;
  if (!bpp32) return false;
  // Then any visual of that depth with 8-bit red, green and blue masks in xRGB order is enough.
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff) return true;
  }
  return false;
}

}  // namespace

// For example, memory bytes 10 20 30 40 read as v = 0x40302010 (B=0x10, G=0x20, R=0x30); with
// alpha false the result word is 0xff102030, stored as bytes 30 20 10 ff, that is R, G, B, A. The
// memcpy calls keep loads and stores valid at any alignment.
void xrgb_to_rgba(const uint8_t* src, uint8_t* dst, size_t pixels, bool alpha) {
  for (size_t i = 0; i < pixels; ++i, src += 4, dst += 4) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    // xRGB in a little-endian word is B, G, R, x in memory; RGBA as a word is
    // A<<24 | B<<16 | G<<8 | R.
    uint32_t a = alpha ? (v & 0xff000000u) : 0xff000000u;
    uint32_t out = a | ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu);
    std::memcpy(dst, &out, 4);
  }
}

PixelReader::PixelReader(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {
  xcb_connection_t* c = connection_->get();
  // A failed query or a version below 1.2 leaves shm_available_ false, so every read uses
  // GetImage.
  auto version = reply<xcb_shm_query_version_reply_t>(c, xcb_shm_query_version(c), xcb_shm_query_version_reply);
  // Attaching a file descriptor needs MIT-SHM 1.2.
  shm_available_ = version.ok() && ((*version)->major_version > 1 ||
                                    ((*version)->major_version == 1 && (*version)->minor_version >= 2));
}

PixelReader::~PixelReader() {
  std::lock_guard lock(mutex_);
  release_segment();
}

void PixelReader::release_segment() {
  if (!mapping_) return;
  // The detach is flushed so the server releases its side; munmap then frees this process's
  // mapping.
  xcb_shm_detach(connection_->get(), segment_);
  xcb_flush(connection_->get());
  munmap(mapping_, mapping_size_);
  mapping_ = nullptr;
  mapping_size_ = 0;
}

Status PixelReader::ensure_segment(size_t bytes) {
  // A segment at least as large is reused; otherwise it is replaced by one of exactly bytes, so it
  // grows to the largest size needed. A 1920x1080 read, for example, needs 8294400 bytes.
  if (mapping_ && mapping_size_ >= bytes) return {};
  release_segment();
  int fd = memfd_create("quorvane-screen", MFD_CLOEXEC);
  if (fd < 0) return Err_text("memfd_create failed");
  // On these failures the fd is closed here; on success XCB takes it, and the mapping stays valid
  // after the descriptor is closed.
  if (ftruncate(fd, off_t(bytes)) != 0) {
    close(fd);
    return Err_text("shared memory could not be sized");
  }
  void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return Err_text("shared memory could not be mapped");
  }
  xcb_connection_t* c = connection_->get();
  uint32_t seg = xcb_generate_id(c);
  // XCB sends the descriptor and closes it.
  auto attached = check(c, xcb_shm_attach_fd_checked(c, seg, fd, 0));
  // On failure mapping_ is already null from release_segment, so the next read tries to build a
  // segment again.
  if (!attached.ok()) {
    munmap(map, bytes);
    return attached;
  }
  segment_ = seg;
  mapping_ = static_cast<uint8_t*>(map);
  mapping_size_ = bytes;
  return {};
}

Result<image::RgbaImage> PixelReader::read(xcb_drawable_t drawable, uint8_t depth, int16_t x, int16_t y,
                                           uint16_t width, uint16_t height) {
  // An empty rectangle gives an empty image without any request to the server.
  if (width == 0 || height == 0) return image::RgbaImage(width, height);
  if (!standard_layout(xcb_get_setup(connection_->get()), connection_->screen(), depth))
    return Err_text("Unsupported X pixel format (depth " + std::to_string(depth) + ")");
  if (shm_available_) {
    auto shm = read_shm(drawable, depth, x, y, width, height);
    // Any failure of the shared path, including the size check, falls back to GetImage for this
    // call only; shm_available_ stays set.
    if (shm.ok()) return shm;
  }
  return read_plain(drawable, depth, x, y, width, height);
}

Result<image::RgbaImage> PixelReader::read_shm(xcb_drawable_t drawable, uint8_t depth, int16_t x, int16_t y,
                                               uint16_t width, uint16_t height) {
  size_t pixels = size_t(width) * height;
  // The lock covers sizing, the server's write into the segment and the copy out, because all
  // readers share one segment.
  std::lock_guard lock(mutex_);
  if (auto ok = ensure_segment(pixels * 4); !ok.ok()) return Err{ok.error()};
  xcb_connection_t* c = connection_->get();
  auto r = reply<xcb_shm_get_image_reply_t>(
      c, xcb_shm_get_image(c, drawable, x, y, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
      xcb_shm_get_image_reply);
  if (!r.ok()) return Err{r.error()};
  // The reply's size is in bytes and is compared against 4 bytes a pixel.
  if ((*r)->size < pixels * 4) return Err_text("X server returned a short image");
  image::RgbaImage img(width, height);
  xrgb_to_rgba(mapping_, img.pixels.data(), pixels, depth == 32);
  return img;
}

Result<image::RgbaImage> PixelReader::read_plain(xcb_drawable_t drawable, uint8_t depth, int16_t x, int16_t y,
                                                 uint16_t width, uint16_t height) {
  xcb_connection_t* c = connection_->get();
  // No lock is taken: the pixels come in the reply and no shared state is touched.
  auto r = reply<xcb_get_image_reply_t>(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, width, height, ~0u), xcb_get_image_reply);
  if (!r.ok()) return Err{r.error()};
  size_t pixels = size_t(width) * height;
  if (size_t(xcb_get_image_data_length(r->get())) < pixels * 4) return Err_text("X server returned a short image");
  image::RgbaImage img(width, height);
  xrgb_to_rgba(xcb_get_image_data(r->get()), img.pixels.data(), pixels, depth == 32);
  return img;
}

}  // namespace qv::platform::x11
