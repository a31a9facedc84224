/*
 * Lists the top-level windows, giving each one's id, frame in root coordinates, application class,
 * title, process id, kind, visibility and hidden state. list_windows takes ids from the window
 * manager's client list, or from the root's children when that list is missing or empty. It then
 * sends the attribute, geometry, coordinate and property requests for every window before reading
 * any reply. read_window turns one window's replies into a ScreenWindow. A reply that fails leaves
 * its field at the default, so a window destroyed partway through still yields an entry. Property
 * replies are held in PropertyReply and freed with std::free.
 */
#include "platform/x11/screen_x11_windows.h"

#include <algorithm>
#include <cstring>

namespace qv::platform::x11 {
namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// max_words counts 32-bit units read from offset 0, and the property is not deleted. A longer
// property comes back cut off at that length.
xcb_get_property_cookie_t ask(Connection& conn, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                              uint32_t max_words = 1024) {
  return xcb_get_property(conn.get(), 0, w, property, type, 0, max_words);
}

// Gives nullopt when the request fails or when the window has no such property, which X reports as
// type None. A property whose type differs from the one asked for still returns a reply, but with
// no value, so words() and text() yield nothing.
std::optional<PropertyReply> take(Connection& conn, xcb_get_property_cookie_t cookie) {
  auto r = reply<xcb_get_property_reply_t>(conn.get(), cookie, xcb_get_property_reply);
  if (!r.ok() || (*r)->type == XCB_ATOM_NONE) return std::nullopt;
  return std::move(*r);
}

// Only format-32 properties count. The value length is in bytes, so dividing by 4 gives the count,
// for example 12 bytes giving 3 ids. Any other format gives an empty vector.
std::vector<uint32_t> words(const xcb_get_property_reply_t* r) {
  if (r->format != 32) return {};
  auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
  return {data, data + xcb_get_property_value_length(r) / 4};
}

// Only format-8 properties count. The length comes from the reply rather than from a terminator,
// so embedded NULs are kept, and the WM_CLASS split in read_window depends on them.
std::string text(const xcb_get_property_reply_t* r) {
  if (r->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r))};
}

// The stacking list is tried first, then the plain client list. The first atom that exists and
// whose root property can be read wins, even when it is empty; list_windows then falls back to the
// root's children. Up to 65536 ids are read. Either list is reversed, so the plain list also comes
// out newest first.
std::vector<xcb_window_t> client_list(Connection& conn) {
  for (const char* name : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
    xcb_atom_t atom = conn.atom(name);
    if (atom == XCB_ATOM_NONE) continue;
    if (auto r = take(conn, ask(conn, conn.root(), atom, XCB_ATOM_WINDOW, 1 << 16))) {
      auto list = words(r->get());
      // Stacking order is bottom first; callers want the topmost first.
      std::reverse(list.begin(), list.end());
      return list;
    }
  }
  return {};
}

// The query-tree children are listed bottom to top, so reversing them matches the topmost-first
// order of client_list. Every child is kept, viewable or not; read_window decides visibility for
// each one.
Result<std::vector<xcb_window_t>> root_children(Connection& conn) {
  auto r = reply<xcb_query_tree_reply_t>(conn.get(), xcb_query_tree(conn.get(), conn.root()), xcb_query_tree_reply);
  if (!r.ok()) return Err{"Failed to enumerate windows: " + r.error()};
  xcb_window_t* kids = xcb_query_tree_children(r->get());
  std::vector<xcb_window_t> out(kids, kids + xcb_query_tree_children_length(r->get()));
  std::reverse(out.begin(), out.end());
  return out;
}

// One window's pending reply cookies, filled in list_windows and read by read_window for the
// window at the same index.
struct Cookies {
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
  xcb_translate_coordinates_cookie_t origin;
  xcb_get_property_cookie_t wm_class, net_name, wm_name, pid, type, state;
};

// Override-redirect wins outright. Otherwise the first desktop, dock, normal, dialog or tool type
// in the list decides. A normal or dialog type only ends the type scan, so a skip-taskbar state
// can still make the window Tool. For example, types [DIALOG, TOOLBAR] stop at DIALOG, the toolbar
// type is never seen, and the states decide.
WindowKind kind_of(Connection& conn, const std::vector<uint32_t>& types, const std::vector<uint32_t>& states,
                   bool override_redirect) {
  if (override_redirect) return WindowKind::Tool;
  for (uint32_t t : types) {
    if (t == conn.atom("_NET_WM_WINDOW_TYPE_DESKTOP")) return WindowKind::Desktop;
    if (t == conn.atom("_NET_WM_WINDOW_TYPE_DOCK")) return WindowKind::Dock;
    if (t == conn.atom("_NET_WM_WINDOW_TYPE_NORMAL") || t == conn.atom("_NET_WM_WINDOW_TYPE_DIALOG")) break;
    for (const char* tool : {"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_UTILITY",
                             "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                             "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP",
                             "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_COMBO",
                             "_NET_WM_WINDOW_TYPE_DND"})
      if (t == conn.atom(tool)) return WindowKind::Tool;
  }
  // A window kept out of the task bar is what other desktops call a tool window.
  for (uint32_t s : states)
    if (s == conn.atom("_NET_WM_STATE_SKIP_TASKBAR")) return WindowKind::Tool;
  return WindowKind::Normal;
}

// visible needs both a viewable map state and an InputOutput class. frame is set only when both
// the geometry and the translate replies succeed, and otherwise keeps its default.
ScreenWindow read_window(Connection& conn, xcb_window_t id, const Cookies& k) {
  xcb_connection_t* c = conn.get();
  ScreenWindow w;
  w.id = id;
  bool override_redirect = false;
  if (auto a = reply<xcb_get_window_attributes_reply_t>(c, k.attributes, xcb_get_window_attributes_reply); a.ok()) {
    w.visible = (*a)->map_state == XCB_MAP_STATE_VIEWABLE && (*a)->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    override_redirect = (*a)->override_redirect;
  }
  auto geometry = reply<xcb_get_geometry_reply_t>(c, k.geometry, xcb_get_geometry_reply);
  auto origin = reply<xcb_translate_coordinates_reply_t>(c, k.origin, xcb_translate_coordinates_reply);
  if (geometry.ok() && origin.ok())
    w.frame = ScreenRect{(*origin)->dst_x, (*origin)->dst_y, (*geometry)->width, (*geometry)->height};

  if (auto r = take(conn, k.wm_class)) {
    // WM_CLASS is "instance\0class\0"; the class names the application.
    std::string v = text(r->get());
    // For "xterm\0XTerm\0" the instance is "xterm" and klass is "XTerm". With no NUL at all, or an
    // empty second part, the instance is used.
    size_t nul = v.find('\0');
    std::string instance = v.substr(0, nul);
    std::string klass = nul == std::string::npos ? "" : std::string(v.c_str() + nul + 1);
    w.class_name = klass.empty() ? instance : klass;
  }
  // The UTF-8 _NET_WM_NAME is preferred. WM_NAME is read only when the first is absent, and its
  // type is not restricted because text() needs only format 8.
  if (auto r = take(conn, k.net_name)) w.title = text(r->get());
  else if (auto r2 = take(conn, k.wm_name)) w.title = text(r2->get());
  if (auto r = take(conn, k.pid)) {
    auto v = words(r->get());
    if (!v.empty()) w.pid = v.front();
  }
  std::vector<uint32_t> types, states;
  if (auto r = take(conn, k.type)) types = words(r->get());
  if (auto r = take(conn, k.state)) states = words(r->get());
  w.kind = kind_of(conn, types, states, override_redirect);
  // Hidden is recorded apart from kind: a minimised window keeps its Normal kind.
  for (uint32_t s : states)
    if (s == conn.atom("_NET_WM_STATE_HIDDEN")) w.hidden = true;
  return w;
}

}  // namespace

// A broken connection is refused up front, because every request below would fail.
Result<std::vector<ScreenWindow>> list_windows(Connection& conn) {
  if (conn.broken()) return Err_text("X display connection failed");
  std::vector<xcb_window_t> ids = client_list(conn);
  // The root-children fallback is also used when the client list exists but lists nothing.
  if (ids.empty()) {
    auto kids = root_children(conn);
    if (!kids.ok()) return Err{kids.error()};
    ids = std::move(*kids);
  }
  xcb_connection_t* c = conn.get();
  xcb_atom_t net_name = conn.atom("_NET_WM_NAME"), utf8 = conn.atom("UTF8_STRING");
  xcb_atom_t pid = conn.atom("_NET_WM_PID"), type = conn.atom("_NET_WM_WINDOW_TYPE");
  xcb_atom_t state = conn.atom("_NET_WM_STATE");
  // Send every request first and collect the replies after: one round trip
  // for the whole list instead of ten per window.
  std::vector<Cookies> cookies;
  cookies.reserve(ids.size());
  for (xcb_window_t id : ids) {
    Cookies k;
    k.attributes = xcb_get_window_attributes(c, id);
    k.geometry = xcb_get_geometry(c, id);
    // Translating the window's (0,0) into root coordinates gives its absolute position. Geometry
    // alone is relative to the parent.
    k.origin = xcb_translate_coordinates(c, id, conn.root(), 0, 0);
    k.wm_class = ask(conn, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    k.net_name = ask(conn, id, net_name, utf8);
    k.wm_name = ask(conn, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    k.pid = ask(conn, id, pid, XCB_ATOM_CARDINAL);
    k.type = ask(conn, id, type, XCB_ATOM_ATOM);
    k.state = ask(conn, id, state, XCB_ATOM_ATOM);
    cookies.push_back(k);
  }
  std::vector<ScreenWindow> out;
  out.reserve(ids.size());
  // Replies are taken in the same order the cookies were built, one Cookies per id.
  for (size_t i = 0; i < ids.size(); ++i) out.push_back(read_window(conn, ids[i], cookies[i]));
  return out;
}

}  // namespace qv::platform::x11
