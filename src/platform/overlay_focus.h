#pragma once
// What the region overlays need of the desktop beyond an ordinary window:
// staying above everything at exactly their monitor's rectangle, and taking
// the keyboard for real, so the first key press reaches the page. Windows are
// named by their native handle (the X11 id). Every call runs on the main
// thread, which owns the toolkit's display connection.

#include <cstdint>
#include <memory>

#include "base/result.h"

namespace qv::platform {

struct DesktopRect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const DesktopRect&) const = default;
};

class OverlayFocusService {
 public:
  virtual ~OverlayFocusService() = default;
  // Above every other window and on every workspace.
  virtual Status make_topmost(uint64_t window) = 0;
  // Moves the window back onto this rectangle (physical pixels of the
  // desktop) when a window manager placed it elsewhere.
  virtual Status fit_to(uint64_t window, const DesktopRect& rect) = 0;
  // Activation through the window manager with a server timestamp, then a
  // keyboard grab that lasts while the window is shown.
  virtual Status set_foreground(uint64_t window) = 0;
};

// The service chosen where the application is wired; nullptr in builds and
// tests without one (the overlays then skip these steps).
std::shared_ptr<OverlayFocusService> overlay_focus_service();
void set_overlay_focus_service(std::shared_ptr<OverlayFocusService> service);

// The toolkit's own display (GDK on X11).
std::shared_ptr<OverlayFocusService> make_gdk_overlay_focus_service();

}  // namespace qv::platform
