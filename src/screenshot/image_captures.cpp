/*
 * Each public function here turns a ScreenService capture into text. It resolves a monitor by id
 * or by primary flag, or takes a window, captures that rectangle, and then either encodes the
 * whole image or first crops it to a region clamped to the image. The result is PNG, then Base64.
 * The combined capture builds a canvas the size of the union of all monitor rectangles and copies
 * each monitor's pixels in at that monitor's offset. Errors are passed on as text, and an empty
 * capture is reported as missing screen recording permission.
 */
#include "screenshot/image_captures.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "image/base64.h"
#include "image/png.h"
#include "screenshot/window_list.h"

namespace qv::screenshot {
namespace {

using platform::ScreenMonitor;
using platform::ScreenRect;

// Returned whenever complete() is false, which is checked before any pixel is read for cropping,
// pasting or encoding.
constexpr const char* kIncompleteImage = "Failed to create ImageBuffer from RGBA data";

// Missing values become 0, so a monitor whose size is unknown yields a 0x0 capture rectangle at
// its known or zero origin.
ScreenRect rect_of(const ScreenMonitor& m) {
  return {m.x.value_or(0), m.y.value_or(0), m.width.value_or(0), m.height.value_or(0)};
}

// Returns the first monitor with that id as a pointer into the vector, so it is valid only while
// that vector is alive and unchanged.
const ScreenMonitor* find_monitor(const std::vector<ScreenMonitor>& monitors, uint32_t id) {
  for (const auto& m : monitors)
    if (m.id == id) return &m;
  return nullptr;
}

// Picks the first monitor flagged primary; a missing flag counts as not primary, so a list without
// flags yields nullptr.
const ScreenMonitor* find_primary(const std::vector<ScreenMonitor>& monitors) {
  for (const auto& m : monitors)
    if (m.primary.value_or(false)) return &m;
  return nullptr;
}

// A capture that must not be empty.
Result<image::RgbaImage> capture_nonempty(platform::ScreenService& screen, const ScreenMonitor& m) {
  // A capture error keeps its own text; only a successful but empty image is turned into the
  // permission text.
  auto img = screen.capture(rect_of(m));
  if (!img.ok()) return Err{img.error()};
  if (img->empty()) return Err_text(kPermissionNotGranted);
  return img;
}

// Copies width*4 bytes per row, starting at pixel (r.x, r.y + row) of src. The rectangle must
// already lie inside src with a non-negative origin, which clamp_region guarantees for the caller
// below.
image::RgbaImage crop(const image::RgbaImage& src, const ScreenRect& r) {
  image::RgbaImage out(r.width, r.height);
  for (uint32_t row = 0; row < r.height; ++row)
    std::memcpy(out.row(row), src.at(uint32_t(r.x), uint32_t(r.y) + row), size_t(r.width) * 4);
  return out;
}

// The region callers capture without the empty-image test of capture_nonempty, so the region is
// judged only against whatever size came back. The complete() test must come before crop(), which
// reads the source pixels.
Result<std::string> crop_and_encode(const image::RgbaImage& img, const Region& region) {
  if (!img.complete()) return Err_text(kIncompleteImage);
  auto area = clamp_region(region, img.width, img.height);
  if (!area) return Err_text("Invalid region dimensions");
  return encode_png_base64(crop(img, *area));
}

// Pins a 64-bit value into the int32 range. For example, x = 2147483000 plus width 1000 gives
// 2147484000, which becomes 2147483647.
int32_t saturate(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The PNG encoder's error text is returned unchanged; Base64 runs only on successfully encoded
// bytes.
Result<std::string> encode_png_base64(const image::RgbaImage& image) {
  auto png = image::encode_png(image);
  if (!png.ok()) return Err{png.error()};
  return image::base64_encode(*png);
}

// Left and top start at INT32_MAX and right and bottom at INT32_MIN, held in 64 bits, so the first
// monitor replaces all four. With A at (0,0) 64x48 and B at (64,0) 32x24, this gives left 0, top
// 0, right 96 and bottom 48, which is 96x48.
Result<ScreenRect> combined_monitor_bounds(const std::vector<ScreenMonitor>& monitors) {
  if (monitors.empty()) return Err_text("No monitors found");
  int64_t left = std::numeric_limits<int32_t>::max(), top = left;
  int64_t right = std::numeric_limits<int32_t>::min(), bottom = right;
  for (const auto& m : monitors) {
    ScreenRect r = rect_of(m);
    left = std::min<int64_t>(left, r.x);
    top = std::min<int64_t>(top, r.y);
    right = std::max<int64_t>(right, saturate(int64_t(r.x) + r.width));
    bottom = std::max<int64_t>(bottom, saturate(int64_t(r.y) + r.height));
  }
  // The max with 1 keeps a list of zero-sized monitors from producing a 0-wide or 0-high
  // rectangle.
  return ScreenRect{int32_t(left), int32_t(top), uint32_t(std::max<int64_t>(right - left, 1)),
                    uint32_t(std::max<int64_t>(bottom - top, 1))};
}

// The intersection of the region with [0, width) x [0, height). Sums are taken in 64 bits so x +
// width cannot overflow. For example, region (-50, 0, 60x10) on a 64x48 image gives left 0, right
// min(10, 64) = 10, and so 10x10 at (0, 0).
std::optional<ScreenRect> clamp_region(const Region& region, uint32_t image_width, uint32_t image_height) {
  int64_t left = std::max<int64_t>(region.x, 0);
  int64_t top = std::max<int64_t>(region.y, 0);
  int64_t right = std::min<int64_t>(int64_t(region.x) + region.width, image_width);
  int64_t bottom = std::min<int64_t>(int64_t(region.y) + region.height, image_height);
  // A region of width or height 0, or one lying wholly off the image, ends up here with no
  // rectangle.
  if (right <= left || bottom <= top) return std::nullopt;
  return ScreenRect{int32_t(left), int32_t(top), uint32_t(right - left), uint32_t(bottom - top)};
}

// Searches the caller's monitor list rather than enumerating again, so the id must come from that
// same list. The answer starts with the data URL prefix, unlike the plain Base64 of the other
// captures.
Result<std::string> capture_monitor_data_url(platform::ScreenService& screen, const std::vector<ScreenMonitor>& monitors,
                                             uint32_t monitor_id) {
  const ScreenMonitor* m = find_monitor(monitors, monitor_id);
  if (!m) return Err_text("Monitor not found");
  auto img = capture_nonempty(screen, *m);
  if (!img.ok()) return Err{img.error()};
  if (!img->complete()) return Err_text(kIncompleteImage);
  auto png = image::encode_png(*img);
  if (!png.ok()) return Err{png.error()};
  return image::base64_encode("data:image/png;base64,", *png);
}

// "Fullscreen" is the primary monitor's rectangle only, not the union of all monitors.
Result<std::string> capture_fullscreen_image(platform::ScreenService& screen) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  const ScreenMonitor* primary = find_primary(*monitors);
  if (!primary) return Err_text("No primary monitor found");
  auto img = capture_nonempty(screen, *primary);
  if (!img.ok()) return Err{img.error()};
  return encode_png_base64(*img);
}

// The region's coordinates are relative to the primary monitor's captured image, so (0, 0) is that
// monitor's top-left corner.
Result<std::string> capture_region_image(platform::ScreenService& screen, const Region& region) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  const ScreenMonitor* primary = find_primary(*monitors);
  if (!primary) return Err_text("No primary monitor");
  auto img = screen.capture(rect_of(*primary));
  if (!img.ok()) return Err{img.error()};
  return crop_and_encode(*img, region);
}

Result<std::string> capture_monitor_image(platform::ScreenService& screen, uint32_t monitor_id) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  const ScreenMonitor* m = find_monitor(*monitors, monitor_id);
  if (!m) return Err_text("Monitor not found");
  auto img = capture_nonempty(screen, *m);
  if (!img.ok()) return Err{img.error()};
  return encode_png_base64(*img);
}

// Same as the region capture, but the region is relative to the chosen monitor's top-left. For
// example, (30, 20, 9x9) on a 32x24 monitor is cut to 2x4.
Result<std::string> capture_region_from_monitor_image(platform::ScreenService& screen, uint32_t monitor_id,
                                                      const Region& region) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  const ScreenMonitor* m = find_monitor(*monitors, monitor_id);
  if (!m) return Err_text("Monitor not found");
  auto img = screen.capture(rect_of(*m));
  if (!img.ok()) return Err{img.error()};
  return crop_and_encode(*img, region);
}

Result<std::string> capture_all_monitors_combined_image(platform::ScreenService& screen) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  if (monitors->empty()) return Err_text("No monitors found");
  // With one monitor there is no canvas; the capture is encoded at its own size.
  if (monitors->size() == 1) {
    auto img = capture_nonempty(screen, monitors->front());
    if (!img.ok()) return Err{img.error()};
    return encode_png_base64(*img);
  }
  auto bounds = combined_monitor_bounds(*monitors);
  if (!bounds.ok()) return Err{bounds.error()};
  // One canvas spans the union of all monitors; gaps between monitors stay as the canvas was
  // created.
  image::RgbaImage canvas(bounds->width, bounds->height);
  for (const auto& m : *monitors) {
    auto img = screen.capture(rect_of(m));
    // The monitor's name, or an empty name when unknown, is put into the text so the caller can
    // tell which monitor failed.
    if (!img.ok()) return Err_text("Failed to capture monitor '" + m.name.value_or("") + "': " + img.error());
    if (img->empty()) return Err_text(kPermissionNotGranted);
    if (!img->complete()) return Err_text(kIncompleteImage);
    // Copy the rows' parts that fall on the canvas; later monitors win where
    // monitors overlap, and uncovered canvas stays transparent.
    int64_t dx = int64_t(m.x.value_or(0)) - bounds->x, dy = int64_t(m.y.value_or(0)) - bounds->y;
    // dx and dy place the monitor on the canvas. c0..c1 and r0..r1 are the image columns and rows
    // that land inside it. For B at x = 64 on a 96-wide canvas, dx = 64, c0 = 0 and c1 = min(32,
    // 96 - 64) = 32.
    int64_t c0 = std::max<int64_t>(0, -dx), c1 = std::min<int64_t>(img->width, int64_t(canvas.width) - dx);
    int64_t r0 = std::max<int64_t>(0, -dy), r1 = std::min<int64_t>(img->height, int64_t(canvas.height) - dy);
    // No overlapping columns means nothing to copy. An empty row range would simply skip the loop.
    if (c1 <= c0) continue;
    for (int64_t r = r0; r < r1; ++r)
      std::memcpy(canvas.row(uint32_t(dy + r)) + (dx + c0) * 4, img->at(uint32_t(c0), uint32_t(r)),
                  size_t(c1 - c0) * 4);
  }
  return encode_png_base64(canvas);
}

// The window lookup acts as a gate: when it fails, its text is returned and capture_window is
// never called.
Result<std::string> capture_window_image(platform::ScreenService& screen, uint32_t window_id) {
  auto found = find_capturable_window(screen, window_id);
  if (!found.ok()) return Err{found.error()};
  auto img = screen.capture_window(window_id);
  if (!img.ok()) return Err{img.error()};
  return encode_png_base64(*img);
}

}  // namespace qv::screenshot
