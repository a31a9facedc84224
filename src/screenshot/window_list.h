#pragma once
// The window picker's data: which top-level windows can be captured, their
// records for the page, and small previews of them.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "platform/screen.h"

namespace qv::screenshot {

struct CapturableWindow {
  uint32_t id = 0;
  std::string app_name;
  std::string title;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

Json to_json(const CapturableWindow& window);
Json to_json(const std::vector<CapturableWindow>& windows);

// The windows a capture may target, in the screen's order: visible, with a
// class, not a tool window (unless it has a title), not this process's own,
// not the desktop, not hidden, with non-empty bounds.
Result<std::vector<platform::ScreenWindow>> capturable_windows(platform::ScreenService& screen);

// The capturable window with that id, or "Window not found".
Result<platform::ScreenWindow> find_capturable_window(platform::ScreenService& screen, uint32_t window_id);

// The picker's list: capturable windows that have a title and are at least
// 100 × 100 pixels.
Result<std::vector<CapturableWindow>> list_capturable_windows(platform::ScreenService& screen);

inline constexpr uint32_t kMaxThumbnailSide = 4096;

// The thumbnail's size for a w × h image with max_size on the longer side, in
// 32-bit floating point as the picker has always computed it (a 133 × 133
// window at 80 gives 79 × 80). max_size is bounded by kMaxThumbnailSide, and
// no side is below 1.
struct ThumbnailSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
ThumbnailSize thumbnail_size(uint32_t width, uint32_t height, uint32_t max_size);

// The window's preview as Base64 PNG.
Result<std::string> window_thumbnail(platform::ScreenService& screen, uint32_t window_id, uint32_t max_size);

}  // namespace qv::screenshot
