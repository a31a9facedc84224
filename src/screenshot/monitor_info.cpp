/*
 * Converts a platform monitor into the MonitorInfo record, filling missing fields with defaults
 * and a factor of 1.0, and writes that record as a JSON object.
 */
#include "screenshot/monitor_info.h"

#include <cmath>

namespace qv::screenshot {

MonitorInfo monitor_info(const platform::ScreenMonitor& m) {
  return {m.id,
          m.name.value_or(""),
          m.width.value_or(0),
          m.height.value_or(0),
          m.x.value_or(0),
          m.y.value_or(0),
          m.primary.value_or(false),
          1.0};
}

Json to_json(const MonitorInfo& m) {
  Json j = Json::object();
  j["id"] = m.id;
  j["name"] = m.name;
  j["width"] = m.width;
  j["height"] = m.height;
  j["x"] = m.x;
  j["y"] = m.y;
  j["is_primary"] = m.is_primary;
  // NaN and infinities have no JSON number form, so they are written as null.
  j["scale_factor"] = std::isfinite(m.scale_factor) ? Json(m.scale_factor) : Json(nullptr);
  return j;
}

}  // namespace qv::screenshot
