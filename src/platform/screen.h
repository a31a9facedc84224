#pragma once
// The screen as the capture code sees it: monitors, pixels, the cursor and the
// top-level windows. Everything is in physical pixels of the virtual desktop
// (the root window); the toolkit's monitor list is the one source of scale
// factors. Backends: x11/ (the real display) and fake/ (scripted, for tests).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/rgba_image.h"

namespace qv::platform {

struct ScreenRect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// One monitor as the capture layer lists it. Each property is read on its own;
// an absent value is one that could not be read. The id stays the same for a
// monitor while the display server runs.
struct ScreenMonitor {
  uint32_t id = 0;
  std::optional<std::string> name;
  std::optional<int32_t> x;
  std::optional<int32_t> y;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  std::optional<bool> primary;
};

// One monitor as the UI toolkit reports it: physical position and size, and
// the scale factor it renders that monitor at.
struct ToolkitMonitor {
  std::optional<std::string> name;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  double scale_factor = 1.0;
};

// What the window manager says a window is for.
enum class WindowKind { Normal, Tool, Dock, Desktop };

// One top-level window with the attributes the window picker filters on.
struct ScreenWindow {
  uint32_t id = 0;
  bool visible = false;       // mapped and viewable
  std::string class_name;     // the window's class; empty when unset
  WindowKind kind = WindowKind::Normal;
  std::optional<std::string> title;
  std::optional<int64_t> pid;  // the owning process, when the window tells
  bool hidden = false;        // minimised or otherwise hidden by the window manager
  std::optional<ScreenRect> frame;  // on-screen bounds on the root
};

struct CursorPosition {
  int32_t x = 0;
  int32_t y = 0;
};

class ScreenService {
 public:
  virtual ~ScreenService() = default;

  // The monitors in a stable order; fails only when they cannot be listed.
  virtual Result<std::vector<ScreenMonitor>> monitors() = 0;
  // The toolkit's monitors; empty when it knows none.
  virtual std::vector<ToolkitMonitor> toolkit_monitors() = 0;
  // The toolkit's monitor that holds the desktop's point (0, 0), else its
  // primary monitor; nothing when it has no monitor at all.
  virtual Result<std::optional<ToolkitMonitor>> toolkit_primary_monitor() = 0;

  // The pixels of a rectangle of the virtual desktop, exactly that size.
  virtual Result<image::RgbaImage> capture(const ScreenRect& rect) = 0;
  virtual Result<CursorPosition> cursor_position() = 0;

  // The top-level windows in stacking order, topmost first, before any
  // filtering. A window that vanishes while it is read is listed with what
  // could be read (typically not visible).
  virtual Result<std::vector<ScreenWindow>> windows() = 0;
  // A window's own pixels, also where other windows cover it.
  virtual Result<image::RgbaImage> capture_window(uint32_t id) = 0;
  // The name of the application that owns the window: its desktop entry's
  // name, else its executable's file name; empty when the process is unknown.
  virtual std::string app_name(const ScreenWindow& window) = 0;
  // This process's id, as windows report their owner.
  virtual int64_t own_process_id() const = 0;

  // Lets the compositor put pending drawing on screen: a round trip to the
  // display server and, when a compositor runs, at most one frame. May block.
  virtual void flush_compositor() = 0;
};

}  // namespace qv::platform
