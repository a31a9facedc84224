#pragma once
// The pixel work of the six capture commands: each body lists the monitors or
// windows afresh, captures, and answers the PNG as Base64 text, or a plain
// error text. They run on a capture worker thread.

#include <cstdint>
#include <string>
#include <vector>

#include "image/rgba_image.h"
#include "platform/screen.h"

namespace qv::screenshot {

inline constexpr const char* kPermissionNotGranted = "Screen recording permission not granted";

struct Region {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// PNG (RGBA, no filter, fastest deflate) as standard Base64; the encoder's
// error text on failure.
Result<std::string> encode_png_base64(const image::RgbaImage& image);

// The union of the monitors' rectangles (unreadable values count as 0), each
// side at least 1; "No monitors found" for an empty list.
Result<platform::ScreenRect> combined_monitor_bounds(const std::vector<platform::ScreenMonitor>& monitors);

// The part of the region that lies on the image: the intersection of the two
// rectangles. Nothing when it is empty.
std::optional<platform::ScreenRect> clamp_region(const Region& region, uint32_t image_width, uint32_t image_height);

// Captures the monitor with that id out of the given list as a PNG data URL.
Result<std::string> capture_monitor_data_url(platform::ScreenService& screen,
                                             const std::vector<platform::ScreenMonitor>& monitors, uint32_t monitor_id);

// The bodies of the capture commands.
Result<std::string> capture_fullscreen_image(platform::ScreenService& screen);
Result<std::string> capture_region_image(platform::ScreenService& screen, const Region& region);
Result<std::string> capture_monitor_image(platform::ScreenService& screen, uint32_t monitor_id);
Result<std::string> capture_region_from_monitor_image(platform::ScreenService& screen, uint32_t monitor_id,
                                                      const Region& region);
Result<std::string> capture_all_monitors_combined_image(platform::ScreenService& screen);
Result<std::string> capture_window_image(platform::ScreenService& screen, uint32_t window_id);

}  // namespace qv::screenshot
