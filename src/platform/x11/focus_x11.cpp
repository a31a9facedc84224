// Focus on X11 through its own XCB connection: checked requests report a
// vanished window in the reply instead of through a process-wide error
// handler that GDK owns.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/focus.h"

namespace qv::platform {
namespace {

class X11FocusService final : public FocusService {
 public:
  X11FocusService(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {
    active_ = atom("_NET_ACTIVE_WINDOW");
    supported_ = atom("_NET_SUPPORTED");
  }
  ~X11FocusService() override { xcb_disconnect(c_); }

  std::optional<uint64_t> foreground_window() override {
    std::lock_guard lock(mutex_);
    // A window manager names the active client; without one the input focus
    // itself is the answer.
    if (auto w = window_property(root_, active_); w && *w != XCB_WINDOW_NONE) return *w;
    auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    if (!reply) return std::nullopt;
    xcb_window_t focus = reply->focus;
    std::free(reply);
    if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root_) return std::nullopt;
    return focus;
  }

  bool is_window(uint64_t handle) override {
    if (handle == 0 || handle > UINT32_MAX) return false;
    std::lock_guard lock(mutex_);
    return exists(static_cast<xcb_window_t>(handle));
  }

  bool set_foreground(uint64_t handle) override {
    if (handle == 0 || handle > UINT32_MAX) return false;
    auto window = static_cast<xcb_window_t>(handle);
    std::lock_guard lock(mutex_);
    // The window manager's request would be sent for a window that has gone
    // just the same: only a window that is there now counts as focused.
    if (!exists(window)) return false;
    if (wm_supports_active_window()) {
      xcb_client_message_event_t ev{};
      ev.response_type = XCB_CLIENT_MESSAGE;
      ev.format = 32;
      ev.window = window;
      ev.type = active_;
      ev.data.data32[0] = 2;  // source: a pager-like tool acting for the user
      ev.data.data32[1] = XCB_CURRENT_TIME;
      return succeeded(xcb_send_event_checked(
          c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
          reinterpret_cast<const char*>(&ev)));
    }
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    bool raised = succeeded(xcb_configure_window_checked(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above));
    return raised && succeeded(xcb_set_input_focus_checked(c_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
  }

 private:
  // Waits for the server's verdict on one checked request.
  bool succeeded(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(c_, cookie);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
  }

  bool exists(xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), &error);
    std::free(error);
    bool ok = reply != nullptr;
    std::free(reply);
    return ok;
  }

  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                        nullptr);
    xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  }

  std::optional<xcb_window_t> window_property(xcb_window_t w, xcb_atom_t prop) {
    auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, prop, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> out;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
      out = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return out;
  }

  bool wm_supports_active_window() {
    auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, supported_, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
      auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
      int n = xcb_get_property_value_length(reply) / 4;
      for (int i = 0; i < n && !found; ++i) found = atoms[i] == active_;
    }
    std::free(reply);
    return found;
  }

  std::mutex mutex_;
  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t active_ = XCB_ATOM_NONE;
  xcb_atom_t supported_ = XCB_ATOM_NONE;
};

}  // namespace

std::shared_ptr<FocusService> make_x11_focus_service() {
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return nullptr;
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::make_shared<X11FocusService>(c, it.data->root);
}

}  // namespace qv::platform
