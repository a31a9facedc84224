#pragma once
// One XCB connection of the screen service. XCB reports every error on the
// request that caused it, so a stale window id fails only the read that used
// it, and no process-wide error handler (which the toolkit owns) is touched.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"

namespace qv::platform::x11 {

// "X error BadWindow (request 3, resource 0x1a00004)"
std::string error_text(const xcb_generic_error_t* error);

// Replies and errors as values:
//   auto r = reply<xcb_foo_reply_t>(conn, xcb_foo(conn, ...), xcb_foo_reply);
template <class Reply, class Cookie, class Fn>
Result<std::unique_ptr<Reply, decltype(&std::free)>> reply(xcb_connection_t* c, Cookie cookie, Fn fn) {
  xcb_generic_error_t* error = nullptr;
  Reply* r = fn(c, cookie, &error);
  if (error) {
    std::string text = error_text(error);
    std::free(error);
    std::free(r);
    return Err{std::move(text)};
  }
  if (!r) return Err_text("X display connection failed");
  return std::unique_ptr<Reply, decltype(&std::free)>(r, &std::free);
}

// Waits for a void request sent with its _checked variant.
Status check(xcb_connection_t* c, xcb_void_cookie_t cookie);

class Connection {
 public:
  // display empty: $DISPLAY.
  static Result<std::shared_ptr<Connection>> open(const std::string& display);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* get() const { return conn_; }
  xcb_screen_t* screen() const { return screen_; }
  xcb_window_t root() const { return screen_->root; }
  int screen_number() const { return screen_number_; }
  bool broken() const { return xcb_connection_has_error(conn_) != 0; }

  // Interned once and cached; XCB_ATOM_NONE when the server refuses.
  xcb_atom_t atom(std::string_view name);
  // The text of an atom ("" when unknown).
  std::string atom_name(xcb_atom_t atom);
  // A full round trip: everything sent before has been processed.
  void sync();
  // Whether a compositing manager holds the screen's _NET_WM_CM_Sn selection.
  bool compositor_running();

 private:
  Connection(xcb_connection_t* conn, xcb_screen_t* screen, int number)
      : conn_(conn), screen_(screen), screen_number_(number) {}
  xcb_connection_t* conn_;
  xcb_screen_t* screen_;
  int screen_number_;
  std::mutex atoms_mutex_;
  std::unordered_map<std::string, xcb_atom_t> atoms_;
};

}  // namespace qv::platform::x11
