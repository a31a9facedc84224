// Shows plain-coloured windows for the screen tests and keeps them until its
// standard input ends. Each argument: "title x y width height rrggbb flags",
// flags "o" (override-redirect) or "m" (managed by the window manager). The
// server paints the background itself, so no drawing code is needed and a
// window repaints at once after an exposure. Prints each window id, then
// "ready" once all are viewable.

#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(r);
  return a;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
  auto* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  free(r);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_atom_t net_name = intern(c, "_NET_WM_NAME"), utf8 = intern(c, "UTF8_STRING");
  xcb_atom_t pid_atom = intern(c, "_NET_WM_PID");
  std::vector<xcb_window_t> windows;
  for (int i = 1; i < argc; ++i) {
    std::istringstream spec(argv[i]);
    std::string title, colour, flags;
    int x, y, w, h;
    spec >> title >> x >> y >> w >> h >> colour >> flags;
    xcb_window_t win = xcb_generate_id(c);
    uint32_t values[] = {uint32_t(std::stoul(colour, nullptr, 16)), flags == "o" ? 1u : 0u};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                        title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, net_name, utf8, 8, uint32_t(title.size()), title.data());
    const char wm_class[] = "screen-test\0ScreenTest";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                        wm_class);
    uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, pid_atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    // WM_NORMAL_HINTS with a user-given position and size, so the window
    // manager keeps them: flags USPosition | USSize, then x, y, w, h.
    uint32_t hints[18] = {1 | 2, uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    xcb_map_window(c, win);
    windows.push_back(win);
  }
  xcb_flush(c);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (xcb_window_t w : windows)
    while (!viewable(c, w) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (xcb_window_t w : windows) std::printf("0x%x\n", w);
  std::printf("ready\n");
  std::fflush(stdout);
  char buf[64];
  while (read(0, buf, sizeof buf) > 0) {
  }
  xcb_disconnect(c);
  return 0;
}
