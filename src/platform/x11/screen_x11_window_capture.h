#pragma once
// A window's own pixels through XComposite: the window is redirected to an
// off-screen pixmap (automatic redirection, so it stays visible), which holds
// its content even where other windows cover it. A freshly redirected window
// first holds what was on screen; its owner repaints after the server exposes
// it, so the capture waits, watching XDamage, until the drawing has settled.

#include <chrono>
#include <memory>
#include <mutex>

#include "image/rgba_image.h"
#include "platform/x11/screen_x11_connection.h"
#include "platform/x11/screen_x11_pixels.h"

namespace qv::platform::x11 {

struct RepaintWait {
  // No new damage for this long after the last: the repaint is done.
  std::chrono::milliseconds quiet{100};
  // Never wait longer than this for a window that does not repaint.
  std::chrono::milliseconds limit{600};
};

class WindowCapturer {
 public:
  WindowCapturer(std::shared_ptr<Connection> connection, std::shared_ptr<PixelReader> pixels, RepaintWait wait = {});
  Result<image::RgbaImage> capture(xcb_window_t window);

 private:
  Status wait_for_repaint(uint32_t damage);

  std::shared_ptr<Connection> connection_;
  std::shared_ptr<PixelReader> pixels_;
  RepaintWait wait_;
  bool composite_ = false;
  bool damage_ = false;
  uint8_t damage_event_ = 0;
  // Damage events arrive on the shared connection: one capture at a time reads them.
  std::mutex mutex_;
};

}  // namespace qv::platform::x11
