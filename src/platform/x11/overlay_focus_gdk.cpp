// The overlay focus steps through GDK's own X11 connection: a keyboard grab
// only delivers to the connection that made it, so it must be the toolkit's,
// and GDK already speaks the window manager's protocols (keep-above, sticky,
// _NET_ACTIVE_WINDOW) with a real server timestamp.
#include "platform/overlay_focus.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>

// Xlib's macro would shadow ours.
#undef Status

namespace qv::platform {
namespace {

GdkWindow* our_window(uint64_t handle) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display) || handle == 0 || handle > UINT32_MAX) return nullptr;
  return gdk_x11_window_lookup_for_display(display, static_cast<Window>(handle));
}

Status no_window(uint64_t handle) {
  char text[48];
  std::snprintf(text, sizeof text, "no window 0x%llx", static_cast<unsigned long long>(handle));
  return Err{std::string(text)};
}

const char* grab_text(GdkGrabStatus status) {
  switch (status) {
    case GDK_GRAB_ALREADY_GRABBED: return "keyboard already grabbed by another client";
    case GDK_GRAB_INVALID_TIME: return "keyboard grab refused: invalid time";
    case GDK_GRAB_NOT_VIEWABLE: return "keyboard grab refused: window not viewable";
    case GDK_GRAB_FROZEN: return "keyboard frozen by another grab";
    default: return "keyboard grab failed";
  }
}

class GdkOverlayFocus final : public OverlayFocusService {
 public:
  Status make_topmost(uint64_t handle) override {
    GdkWindow* w = our_window(handle);
    if (!w) return no_window(handle);
    gdk_window_set_keep_above(w, TRUE);
    gdk_window_stick(w);
    gdk_window_raise(w);
    return {};
  }

  Status fit_to(uint64_t handle, const DesktopRect& rect) override {
    GdkWindow* w = our_window(handle);
    if (!w) return no_window(handle);
    if (!gdk_window_is_viewable(w)) return {};  // placed again when shown
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(w));
    Window xid = static_cast<Window>(handle);
    Window root = 0, child = 0;
    int x = 0, y = 0, rx = 0, ry = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    gdk_x11_display_error_trap_push(gdk_window_get_display(w));
    bool ok = XGetGeometry(dpy, xid, &root, &x, &y, &width, &height, &border, &depth) &&
              XTranslateCoordinates(dpy, xid, root, 0, 0, &rx, &ry, &child);
    if (ok && (rx != rect.x || ry != rect.y || width != rect.width || height != rect.height)) {
      // A reparenting window manager turns this into a request on the frame;
      // undecorated frames add nothing, so the client lands on the rectangle.
      XMoveResizeWindow(dpy, xid, rect.x, rect.y, rect.width, rect.height);
      XFlush(dpy);
    }
    if (gdk_x11_display_error_trap_pop(gdk_window_get_display(w)) != 0 || !ok)
      return Err{std::string("window geometry could not be read")};
    return {};
  }

  Status set_foreground(uint64_t handle) override {
    GdkWindow* w = our_window(handle);
    if (!w) return no_window(handle);
    // The server's own time: a window manager that guards against focus
    // stealing ignores activations stamped "current time".
    guint32 stamp = gdk_x11_get_server_time(w);
    gdk_window_focus(w, stamp);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(w));
    if (!seat) return Err{std::string("no input seat")};
    GdkGrabStatus status =
        gdk_seat_grab(seat, w, GDK_SEAT_CAPABILITY_KEYBOARD, TRUE, nullptr, nullptr, nullptr, nullptr);
    if (status != GDK_GRAB_SUCCESS) return Err{std::string(grab_text(status))};
    return {};
  }
};

}  // namespace

std::shared_ptr<OverlayFocusService> make_gdk_overlay_focus_service() { return std::make_shared<GdkOverlayFocus>(); }

}  // namespace qv::platform
