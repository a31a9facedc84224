/*
 * Returns the X11 id of a GDK window, or nothing for a null or non-X11 window.
 */
#include "shell/gtk/x11_handle.h"

#include <gdk/gdkx.h>

namespace qv::shell::gtk {
std::optional<uint64_t> x11_window_id(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
  return uint64_t(gdk_x11_window_get_xid(window));
}
}  // namespace qv::shell::gtk
