#pragma once
// Windows are addressed by label. A Window is a handle: its operations may be
// called from any thread (they run on the main thread, which owns the native
// window) and fail with a text once the window is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "shell/geometry.h"

namespace qv::shell {

struct WindowOptions {
  std::string label;
  std::string title;
  // A page of the embedded assets ("index.html", "overlay.html?x=1") or an
  // absolute URL of our own scheme.
  std::string url = "index.html";
  std::optional<LogicalPosition> position;  // ignored when center is set
  bool center = false;
  LogicalSize size{800, 600};
  std::optional<LogicalSize> min_size;
  std::optional<LogicalSize> max_size;
  bool decorations = true;
  bool shadow = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;  // also leaves the window out of pagers
  bool sticky = false;        // shown on every virtual desktop
  bool focus = true;      // take the focus when shown
  bool focusable = true;  // may ever take the focus
  bool visible = true;
  bool file_drop = true;
  // The page composited on the GPU (off: painted on the CPU).
  bool accelerated = true;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<double> scale_factor() = 0;

  virtual Status set_title(const std::string& title) = 0;
  virtual Status set_position(LogicalPosition position) = 0;
  virtual Status set_size(LogicalSize size) = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> inner_size() = 0;

  // A close request: delivers CloseRequested to the window-event handler, which
  // may prevent it; otherwise the window is destroyed.
  virtual Status close() = 0;
  // Immediate destruction without a close request; the label is free at once.
  virtual Status destroy() = 0;

  // The X11 window id once the native window is realised.
  virtual std::optional<uint64_t> native_handle() = 0;

  // Emits an event to this window's page only, with the core as source.
  virtual void emit(const std::string& event, const Json& payload) = 0;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace qv::shell
