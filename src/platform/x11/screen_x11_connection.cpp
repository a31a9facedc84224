/*
 * Opens and holds one XCB connection, turns X errors into text results, and caches interned atoms.
 * open connects, walks the setup's screen list to the screen number XCB parsed from the display
 * name, and keeps that screen. The helpers reply and check build their error strings with
 * error_text. atom lookups are cached under atoms_mutex_, while atom_name, sync and
 * compositor_running each make a fresh round trip.
 */
#include "platform/x11/screen_x11_connection.h"

#include <cstdio>

namespace qv::platform::x11 {
namespace {

// Names the core protocol errors by code, 0 to 17; any higher code, such as an extension's error,
// yields nullptr.
const char* error_name(uint8_t code) {
  static const char* const names[] = {
      "Success",   "BadRequest", "BadValue",    "BadWindow", "BadPixmap",         "BadAtom",
      "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess",       "BadAlloc",
      "BadColor",  "BadGC",      "BadIDChoice", "BadName",   "BadLength",         "BadImplementation"};
  return code < sizeof(names) / sizeof(names[0]) ? names[code] : nullptr;
}

}  // namespace

std::string error_text(const xcb_generic_error_t* error) {
  char buf[160];
  const char* name = error_name(error->error_code);
  // Core errors print the name and major opcode; other codes also print the minor opcode, which
  // identifies the request inside an extension.
  if (name)
    std::snprintf(buf, sizeof buf, "X error %s (request %u, resource 0x%x)", name, unsigned(error->major_code),
                  unsigned(error->resource_id));
  else
    std::snprintf(buf, sizeof buf, "X error %u (request %u.%u, resource 0x%x)", unsigned(error->error_code),
                  unsigned(error->major_code), unsigned(error->minor_code), unsigned(error->resource_id));
  return buf;
}

Status check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  // xcb_request_check blocks until the server has processed the request; the returned error
  // belongs to the caller and is freed here.
  if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
    std::string text = error_text(error);
    std::free(error);
    return Err{std::move(text)};
  }
  return {};
}

Result<std::shared_ptr<Connection>> Connection::open(const std::string& display) {
  int number = 0;
  // number receives the screen number from the display name: 1 for ":0.1", 0 when none is given.
  xcb_connection_t* conn = xcb_connect(display.empty() ? nullptr : display.c_str(), &number);
  // XCB returns a connection object even on failure, and that object must still be disconnected.
  if (xcb_connection_has_error(conn)) {
    xcb_disconnect(conn);
    return Err_text("Cannot open X display " + (display.empty() ? std::string("$DISPLAY") : display));
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
  // Skips to the requested screen; if the list ends first, rem is 0 and the display lacks that
  // screen.
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(conn);
    return Err_text("X display has no screen " + std::to_string(number));
  }
  // The constructor is private, so the shared_ptr is built from new rather than make_shared.
  return std::shared_ptr<Connection>(new Connection(conn, it.data, number));
}

Connection::~Connection() { xcb_disconnect(conn_); }

xcb_atom_t Connection::atom(std::string_view name) {
  std::string key(name);
  {
    std::lock_guard lock(atoms_mutex_);
    // The lock is released before the round trip so a slow server does not block other lookups;
    // two threads may then intern the same name, and both store the same atom.
    if (auto it = atoms_.find(key); it != atoms_.end()) return it->second;
  }
  auto r = reply<xcb_intern_atom_reply_t>(conn_, xcb_intern_atom(conn_, 0, uint16_t(key.size()), key.data()),
                                          xcb_intern_atom_reply);
  xcb_atom_t value = r.ok() ? (*r)->atom : xcb_atom_t(XCB_ATOM_NONE);
  // Failures are not cached, so a later call asks the server again.
  if (r.ok()) {
    std::lock_guard lock(atoms_mutex_);
    atoms_[key] = value;
  }
  return value;
}

std::string Connection::atom_name(xcb_atom_t atom) {
  auto r = reply<xcb_get_atom_name_reply_t>(conn_, xcb_get_atom_name(conn_, atom), xcb_get_atom_name_reply);
  if (!r.ok()) return {};
  return std::string(xcb_get_atom_name_name(r->get()), size_t(xcb_get_atom_name_name_length(r->get())));
}

void Connection::sync() {
  // GetInputFocus is sent only for its reply: receiving it means every earlier request has been
  // processed. Any error is ignored.
  auto r = reply<xcb_get_input_focus_reply_t>(conn_, xcb_get_input_focus(conn_), xcb_get_input_focus_reply);
  (void)r;
}

bool Connection::compositor_running() {
  // The selection name carries the screen number, for example _NET_WM_CM_S0 for screen 0.
  xcb_atom_t selection = atom("_NET_WM_CM_S" + std::to_string(screen_number_));
  if (selection == XCB_ATOM_NONE) return false;
  auto r = reply<xcb_get_selection_owner_reply_t>(conn_, xcb_get_selection_owner(conn_, selection),
                                                  xcb_get_selection_owner_reply);
  // An error and a missing owner both count as no compositor.
  return r.ok() && (*r)->owner != XCB_WINDOW_NONE;
}

}  // namespace qv::platform::x11
