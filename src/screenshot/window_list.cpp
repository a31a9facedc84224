/*
 * Decides which of the screen's windows a capture may target, and derives the picker's records and
 * thumbnails from them. capturable_windows applies the per-window rule to a single query of the
 * screen. find_capturable_window and list_capturable_windows build on it, and the list adds a
 * title and size rule and the app name. window_thumbnail checks the size and finds the window
 * through the same filter. It then captures the window, scales it to thumbnail_size with Lanczos-3
 * and encodes it as Base64 PNG.
 */
#include "screenshot/window_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "image/resize.h"
#include "screenshot/image_captures.h"

namespace qv::screenshot {
namespace {

using platform::ScreenWindow;
using platform::WindowKind;

bool capturable(const ScreenWindow& w, int64_t own_pid) {
  if (!w.visible || w.class_name.empty()) return false;
  // A tool window with no title, or one whose title could not be read, is dropped; other kinds
  // need no title here.
  if (w.kind == WindowKind::Tool && w.title.value_or("").empty()) return false;
  // A window without a pid is kept.
  if (w.pid && *w.pid == own_pid) return false;
  if (w.kind == WindowKind::Desktop || w.hidden) return false;
  // A missing frame, or one with a zero side, is refused.
  return w.frame && w.frame->width > 0 && w.frame->height > 0;
}

// The float-to-unsigned conversion of the picker: toward zero, NaN and
// negatives to 0, too large to the maximum.
uint32_t to_u32(float v) {
  // The test is written as a negation so that NaN, which compares false, also gives 0.
  if (!(v > 0)) return 0;
  // 4294967296 is 2 to the 32nd, the first value uint32_t cannot hold, and converting it would be
  // undefined.
  if (v >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
  return uint32_t(v);
}

}  // namespace

Json to_json(const CapturableWindow& w) {
  Json j = Json::object();
  j["id"] = w.id;
  j["app_name"] = w.app_name;
  j["title"] = w.title;
  j["x"] = w.x;
  j["y"] = w.y;
  j["width"] = w.width;
  j["height"] = w.height;
  return j;
}

Json to_json(const std::vector<CapturableWindow>& windows) {
  Json j = Json::array();
  for (const auto& w : windows) j.push_back(to_json(w));
  return j;
}

Result<std::vector<ScreenWindow>> capturable_windows(platform::ScreenService& screen) {
  auto all = screen.windows();
  if (!all.ok()) return Err{all.error()};
  int64_t own = screen.own_process_id();
  std::vector<ScreenWindow> out;
  for (auto& w : *all)
    if (capturable(w, own)) out.push_back(std::move(w));
  return out;
}

Result<ScreenWindow> find_capturable_window(platform::ScreenService& screen, uint32_t window_id) {
  auto windows = capturable_windows(screen);
  if (!windows.ok()) return Err{windows.error()};
  for (auto& w : *windows)
    if (w.id == window_id) return std::move(w);
  return Err_text("Window not found");
}

Result<std::vector<CapturableWindow>> list_capturable_windows(platform::ScreenService& screen) {
  auto windows = capturable_windows(screen);
  if (!windows.ok()) return Err{windows.error()};
  std::vector<CapturableWindow> out;
  for (const auto& w : *windows) {
    std::string title = w.title.value_or("");
    // A missing title or frame becomes empty or zero and so fails the check below.
    platform::ScreenRect frame = w.frame.value_or(platform::ScreenRect{});
    if (title.empty() || frame.width < 100 || frame.height < 100) continue;
    out.push_back({w.id, screen.app_name(w), std::move(title), frame.x, frame.y, frame.width, frame.height});
  }
  return out;
}

ThumbnailSize thumbnail_size(uint32_t width, uint32_t height, uint32_t max_size) {
  // The sides are compared as floats. When w > h the width is m and the height is h × (m / w), so
  // 1920 × 1080 at 80 gives 80 × 45. Equal sides take the else branch.
  float m = float(std::min(max_size, kMaxThumbnailSide));
  float w = float(width), h = float(height);
  ThumbnailSize out;
  if (w > h) {
    out.width = to_u32(m);
    out.height = to_u32(h * (m / w));
  } else {
    out.width = to_u32(w * (m / h));
    out.height = to_u32(m);
  }
  // A very thin window still gets a visible preview.
  out.width = std::max(out.width, 1u);
  out.height = std::max(out.height, 1u);
  return out;
}

Result<std::string> window_thumbnail(platform::ScreenService& screen, uint32_t window_id, uint32_t max_size) {
  // Checked first, so a zero size is refused without touching the screen.
  if (max_size == 0) return Err_text("Thumbnail size must be at least 1 pixel");
  auto found = find_capturable_window(screen, window_id);
  if (!found.ok()) return Err{found.error()};
  auto img = screen.capture_window(window_id);
  if (!img.ok()) return Err{img.error()};
  // An empty or partly filled image is reported as empty and is not scaled.
  if (img->empty() || !img->complete()) return Err_text("Window image is empty");
  ThumbnailSize size = thumbnail_size(img->width, img->height, max_size);
  return encode_png_base64(image::resize_lanczos3(*img, size.width, size.height));
}

}  // namespace qv::screenshot
