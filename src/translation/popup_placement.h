#pragma once
// Where the translation popup opens and how large, in logical pixels: at the
// place the user last moved it to, next to the captured region, or centred
// on the monitor under the cursor, always inside one monitor less a margin.

#include <cstdint>
#include <optional>
#include <vector>

#include "screenshot/monitor_info.h"
#include "shell/geometry.h"

namespace qv::translation {

// Physical desktop pixels; all zero when there is no region.
struct PopupRegion {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool present() const { return x != 0 || y != 0 || width != 0 || height != 0; }
};

struct PopupMemory {
  std::optional<shell::LogicalPosition> position;
  std::optional<shell::LogicalSize> size;
};

struct PopupScreen {
  std::vector<screenshot::MonitorInfo> monitors;
  // Only asked for without a region: the id of the monitor under the
  // cursor, none when that cannot be told.
  std::optional<uint32_t> cursor_monitor;
  // The toolkit's primary monitor's factor, for records without a usable one.
  std::optional<double> primary_scale;
};

struct PopupGeometry {
  shell::LogicalPosition position;
  shell::LogicalSize size;
};

PopupGeometry place_popup(const PopupRegion& region, const PopupMemory& memory, const PopupScreen& screen);

}  // namespace qv::translation
