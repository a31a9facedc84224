/*
 * Lists monitors through RandR GetMonitors when the server speaks RandR 1.5, and otherwise reports
 * the root as one primary monitor. Each monitor keeps its name atom as its id and the atom's text
 * as its name. When the server marks none as primary, one is chosen, so a non-empty list always
 * has at least one primary.
 */
#include "platform/x11/screen_x11_monitors.h"

#include <xcb/randr.h>

#include <algorithm>

namespace qv::platform::x11 {
namespace {

bool has_monitors_request(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  if (!ext || !ext->present) return false;
  // The client announces 1.5 and the server replies with the version it will use, which must be at
  // least 1.5 for GetMonitors.
  auto v = reply<xcb_randr_query_version_reply_t>(c, xcb_randr_query_version(c, 1, 5), xcb_randr_query_version_reply);
  return v.ok() && ((*v)->major_version > 1 || ((*v)->major_version == 1 && (*v)->minor_version >= 5));
}

}  // namespace

Result<std::vector<ScreenMonitor>> list_monitors(Connection& connection) {
  xcb_connection_t* c = connection.get();
  if (connection.broken()) return Err_text("X display connection failed");
  std::vector<ScreenMonitor> out;
  if (!has_monitors_request(c)) {
    const xcb_screen_t* s = connection.screen();
    // Without RandR 1.5 the result is id 0, named "screen", covering the whole root from (0, 0),
    // and marked primary.
    out.push_back({0, "screen", 0, 0, s->width_in_pixels, s->height_in_pixels, true});
    return out;
  }
  // get_active=1 asks only for monitors that are currently shown.
  auto r = reply<xcb_randr_get_monitors_reply_t>(c, xcb_randr_get_monitors(c, connection.root(), 1),
                                                 xcb_randr_get_monitors_reply);
  if (!r.ok()) return Err{"Failed to enumerate monitors: " + r.error()};
  for (auto it = xcb_randr_get_monitors_monitors_iterator(r->get()); it.rem; xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t* m = it.data;
    ScreenMonitor monitor;
    monitor.id = m->name;
    std::string name = connection.atom_name(m->name);
    // An atom whose name cannot be read leaves the default name in place.
    if (!name.empty()) monitor.name = std::move(name);
    monitor.x = m->x;
    monitor.y = m->y;
    monitor.width = m->width;
    monitor.height = m->height;
    monitor.primary = m->primary != 0;
    out.push_back(std::move(monitor));
  }
  // X leaves the primary output unset unless someone chose one (Xvfb, many
  // single-screen set-ups); the desktop still has a main monitor, the one at
  // the origin (else the first), as the toolkit also assumes.
  if (std::none_of(out.begin(), out.end(), [](const auto& m) { return m.primary.value_or(false); }) && !out.empty()) {
    // Monitors at (1920, 0) and (0, 0) with no primary make the second one primary; with none at
    // the origin, the first becomes primary.
    auto origin = std::find_if(out.begin(), out.end(), [](const auto& m) { return m.x == 0 && m.y == 0; });
    (origin != out.end() ? *origin : out.front()).primary = true;
  }
  return out;
}

}  // namespace qv::platform::x11
