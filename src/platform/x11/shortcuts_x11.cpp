/*
 * Provides global keyboard shortcuts on X11 through passive key grabs on the root window of GDK's
 * X display. Each Key names a physical key position in kPlaces, which keycode_of resolves through
 * the XKB key names and aliases, falling back to a keysym. register_shortcut grabs that keycode
 * with the shortcut's modifiers under each Caps and Num Lock combination, then syncs so a refusal
 * is reported at once. A GDK event filter installed on the first connect sees the display's key
 * events. on_key matches them against grabs_ and calls the handler once per press and once per
 * release. grabs_ is the only record of what is grabbed.
 */
#include "platform/x11/shortcuts_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
// Xlib's Status macro would rename our result type.
#undef Status

#include <array>
#include <cstring>
#include <map>

namespace qv::platform {
namespace {

// Each key's position name in the XKB keyboard map, which follows the
// physical key whatever the layout, and a key symbol for maps without names.
struct KeyPlace {
  const char* xkb_name;
  KeySym fallback;
};

constexpr std::array<KeyPlace, 75> kPlaces = {{
    {"AC01", XK_a}, {"AB05", XK_b}, {"AB03", XK_c}, {"AC03", XK_d}, {"AD03", XK_e}, {"AC04", XK_f},
    {"AC05", XK_g}, {"AC06", XK_h}, {"AD08", XK_i}, {"AC07", XK_j}, {"AC08", XK_k}, {"AC09", XK_l},
    {"AB07", XK_m}, {"AB06", XK_n}, {"AD09", XK_o}, {"AD10", XK_p}, {"AD01", XK_q}, {"AD04", XK_r},
    {"AC02", XK_s}, {"AD05", XK_t}, {"AD07", XK_u}, {"AB04", XK_v}, {"AD02", XK_w}, {"AB02", XK_x},
    {"AD06", XK_y}, {"AB01", XK_z},
    {"AE10", XK_0}, {"AE01", XK_1}, {"AE02", XK_2}, {"AE03", XK_3}, {"AE04", XK_4}, {"AE05", XK_5},
    {"AE06", XK_6}, {"AE07", XK_7}, {"AE08", XK_8}, {"AE09", XK_9},
    {"FK01", XK_F1}, {"FK02", XK_F2}, {"FK03", XK_F3}, {"FK04", XK_F4}, {"FK05", XK_F5}, {"FK06", XK_F6},
    {"FK07", XK_F7}, {"FK08", XK_F8}, {"FK09", XK_F9}, {"FK10", XK_F10}, {"FK11", XK_F11}, {"FK12", XK_F12},
    {"AE11", XK_minus}, {"AE12", XK_equal}, {"AD11", XK_bracketleft}, {"AD12", XK_bracketright},
    {"BKSL", XK_backslash}, {"AC10", XK_semicolon}, {"AC11", XK_apostrophe}, {"TLDE", XK_grave},
    {"AB08", XK_comma}, {"AB09", XK_period}, {"AB10", XK_slash},
    {"SPCE", XK_space}, {"TAB", XK_Tab}, {"RTRN", XK_Return}, {"ESC", XK_Escape}, {"BKSP", XK_BackSpace},
    {"DELE", XK_Delete}, {"INS", XK_Insert}, {"HOME", XK_Home}, {"END", XK_End}, {"PGUP", XK_Prior},
    {"PGDN", XK_Next}, {"UP", XK_Up}, {"DOWN", XK_Down}, {"LEFT", XK_Left}, {"RGHT", XK_Right},
    {"PRSC", XK_Print},
}};
// keycode_of indexes kPlaces by the Key value, so the array needs one entry per Key up to
// PrintScreen, in enum order.
static_assert(kPlaces.size() == static_cast<size_t>(Key::PrintScreen) + 1);

// XKB key names are fixed-width fields without a guaranteed terminator, so the comparison stops at
// XkbKeyNameLength.
bool same_name(const char* a, const char* b) { return std::strncmp(a, b, XkbKeyNameLength) == 0; }

class X11ShortcutService : public ShortcutService {
 public:
  // The ungrab requests are flushed without waiting for the server, and the handlers are dropped
  // along with grabs_.
  Status unregister_all() override {
    if (!connect()) return Err{std::string("no X display")};
    for (const auto& [shortcut, grab] : grabs_) ungrab(grab);
    grabs_.clear();
    XFlush(dpy_);
    return {};
  }

  bool is_registered(const Shortcut& shortcut) override { return grabs_.count(shortcut) > 0; }

  Status register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) override {
    if (!connect()) return Err{std::string("no X display")};
    // Two different Shortcut values can resolve to the same keycode and mask, for example when
    // alt_ and super_ share a modifier bit. The loop below refuses the second one, since X would
    // deliver a single event for both.
    if (grabs_.count(shortcut)) return Err{"HotKey already registered: " + describe_shortcut(shortcut)};
    Grab grab;
    grab.code = keycode_of(shortcut.key);
    if (grab.code == 0) return Err{"no key for " + std::string(key_code_name(shortcut.key)) + " in the keyboard map"};
    grab.mods = x_modifiers(shortcut.modifiers);
    for (const auto& [other, held] : grabs_) {
      if (held.code == grab.code && held.mods == grab.mods) {
        return Err{"HotKey already registered: " + describe_shortcut(shortcut)};
      }
    }
    // X reports a refusal (BadAccess: another client holds the combination)
    // asynchronously; the trap and the round trip tie it to this key.
    gdk_x11_display_error_trap_push(display_);
    // Grabs every lock combination, four per shortcut, so the shortcut still fires with Caps Lock
    // or Num Lock on.
    for (unsigned locks : lock_combinations()) {
      XGrabKey(dpy_, grab.code, grab.mods | locks, root_, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(dpy_, False);
    const int error = gdk_x11_display_error_trap_pop(display_);
    // On any error, all four combinations are ungrabbed, including those that succeeded, and a
    // sync makes the ungrab reach the server before returning.
    if (error != 0) {
      ungrab(grab);
      XSync(dpy_, False);
      if (error == BadAccess) {
        return Err{"the key combination " + describe_shortcut(shortcut) + " is taken by another program"};
      }
      return Err{"X error " + std::to_string(error) + " while grabbing " + describe_shortcut(shortcut)};
    }
    // The handler is stored only after the grab succeeded, so a failed registration leaves grabs_
    // unchanged.
    grab.handler = std::move(handler);
    grabs_[shortcut] = std::move(grab);
    return {};
  }

  Status unregister(const Shortcut& shortcut) override {
    auto it = grabs_.find(shortcut);
    if (it == grabs_.end()) return Err{"HotKey not registered: " + describe_shortcut(shortcut)};
    ungrab(it->second);
    XFlush(dpy_);
    // unregister does not call connect; any entry in grabs_ implies a display was already
    // connected.
    grabs_.erase(it);
    return {};
  }

 private:
  struct Grab {
    KeyCode code = 0;
    unsigned mods = 0;
    ShortcutHandler handler;
    // Set from the press to the release: a key held down repeats its press.
    bool down = false;
  };

  // Connects only once, and only when GDK's default display is an X11 display. Detectable
  // auto-repeat makes a held key send repeated presses without releases in between, which the down
  // flag in on_key absorbs. Modifier masks are looked up from the keyboard map and fall back to
  // the usual masks when the keysym is unbound. A filter on a null window sees every event of the
  // display.
  bool connect() {
    if (dpy_) return true;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    display_ = display;
    dpy_ = gdk_x11_display_get_xdisplay(display);
    root_ = DefaultRootWindow(dpy_);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);
    numlock_ = XkbKeysymToModifiers(dpy_, XK_Num_Lock);
    if (numlock_ == 0) numlock_ = Mod2Mask;
    alt_ = XkbKeysymToModifiers(dpy_, XK_Alt_L);
    if (alt_ == 0) alt_ = Mod1Mask;
    super_ = XkbKeysymToModifiers(dpy_, XK_Super_L);
    if (super_ == 0) super_ = Mod4Mask;
    gdk_window_add_filter(nullptr, &X11ShortcutService::filter, this);
    return true;
  }

  // Lists no lock, Caps Lock, Num Lock, and both.
  std::array<unsigned, 4> lock_combinations() const { return {0u, LockMask, numlock_, LockMask | numlock_}; }

  unsigned x_modifiers(uint8_t modifiers) const {
    unsigned out = 0;
    if (modifiers & kAlt) out |= alt_;
    if (modifiers & kControl) out |= ControlMask;
    if (modifiers & kShift) out |= ShiftMask;
    if (modifiers & kSuper) out |= super_;
    return out;
  }

  // Turns the position name into its real name through the alias table, then scans the keycodes
  // for it. The result is 0 when neither XKB nor the keysym fallback finds the key, and
  // register_shortcut treats 0 as failure.
  KeyCode keycode_of(Key key) const {
    const KeyPlace& place = kPlaces[static_cast<size_t>(key)];
    KeyCode found = 0;
    XkbDescPtr desc = XkbGetMap(dpy_, 0, XkbUseCoreKbd);
    if (desc && XkbGetNames(dpy_, XkbKeyNamesMask | XkbKeyAliasesMask, desc) == Success && desc->names) {
      const char* name = place.xkb_name;
      for (int i = 0; i < desc->names->num_key_aliases; ++i) {
        if (same_name(desc->names->key_aliases[i].alias, name)) name = desc->names->key_aliases[i].real;
      }
      for (int code = desc->min_key_code; code <= desc->max_key_code && desc->names->keys; ++code) {
        if (same_name(desc->names->keys[code].name, name)) {
          found = static_cast<KeyCode>(code);
          break;
        }
      }
    }
    if (desc) XkbFreeKeyboard(desc, 0, True);
    return found != 0 ? found : XKeysymToKeycode(dpy_, place.fallback);
  }

  // Errors from ungrabbing are trapped and discarded, so ungrabbing combinations that were never
  // grabbed raises no X error.
  void ungrab(const Grab& grab) {
    gdk_x11_display_error_trap_push(display_);
    for (unsigned locks : lock_combinations()) XUngrabKey(dpy_, grab.code, grab.mods | locks, root_);
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  // Static trampoline, with data being the service itself. Removing a matched event keeps GTK from
  // also handling the key.
  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<X11ShortcutService*>(data);
    auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    return self->on_key(event->xkey) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
  }

  bool on_key(const XKeyEvent& key) {
    // Lock masks are left out of the comparison. For example, state ControlMask|LockMask masked
    // with relevant gives ControlMask, which matches a Control-only grab.
    const unsigned relevant = ShiftMask | ControlMask | alt_ | super_;
    for (auto& [shortcut, grab] : grabs_) {
      if (grab.code != key.keycode) continue;
      if (key.type == KeyPress) {
        if ((key.state & relevant) != grab.mods) continue;
        // A repeated press while the key is still down is consumed without calling the handler
        // again.
        if (grab.down) return true;
        grab.down = true;
        // Calls a copy of the handler, so a handler that unregisters its own shortcut does not
        // destroy the function it is running in. The function returns straight after, so the
        // invalidated loop is never continued.
        ShortcutHandler(grab.handler)(KeyState::Pressed);
        return true;
      }
      // The modifiers may be let go first: a release matches by key alone.
      if (!grab.down) continue;
      grab.down = false;
      ShortcutHandler(grab.handler)(KeyState::Released);
      return true;
    }
    return false;
  }

  GdkDisplay* display_ = nullptr;
  Display* dpy_ = nullptr;
  Window root_ = 0;
  unsigned numlock_ = Mod2Mask;
  unsigned alt_ = Mod1Mask;
  unsigned super_ = Mod4Mask;
  std::map<Shortcut, Grab> grabs_;
};

}  // namespace

// No X connection is made here; it happens on the first register or unregister_all.
std::shared_ptr<ShortcutService> make_x11_shortcut_service() { return std::make_shared<X11ShortcutService>(); }

}  // namespace qv::platform
