#pragma once
// The desktop's keyboard focus: which top-level window has it, whether a
// native handle still names a window, and giving the focus to one. A handle is
// carried as text "windows:" followed by the handle in lower-case hexadecimal
// (on X11 the window id).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::platform {

class FocusService {
 public:
  virtual ~FocusService() = default;
  virtual std::optional<uint64_t> foreground_window() = 0;
  virtual bool is_window(uint64_t handle) = 0;
  virtual bool set_foreground(uint64_t handle) = 0;
};

// "windows:1a2b", no prefix, no padding.
std::string format_focus_handle(uint64_t handle);
// Trims white space, then accepts "windows:" followed by one optional "+" and
// hexadecimal digits of either case that fit in 64 bits; no "0x".
std::optional<uint64_t> parse_focus_handle(std::string_view text);

// The X11 service on $DISPLAY; nullptr when no display can be opened.
std::shared_ptr<FocusService> make_x11_focus_service();

}  // namespace qv::platform
