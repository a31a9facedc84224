#pragma once
// The notification-area icon service: one icon per id with a context menu
// that opens on a right click. On X11 it is a StatusNotifierItem, falling back
// to an XEmbed icon where no StatusNotifierWatcher runs; the fake backend
// records menus and replays clicks for tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::shell {
class App;
}

namespace qv::platform {

struct TrayMenuItem {
  bool separator = false;
  std::string id;
  std::string label;
};

struct TrayIconImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row-major
  std::vector<uint8_t> png;   // the encoded original
};

struct TrayClick {
  enum class Button { Left, Right, Middle };
  enum class State { Pressed, Released };
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  State state = State::Released;
};

struct TrayIconSpec {
  std::string id;
  TrayIconImage icon;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = false;
  // Both run on the main thread.
  std::function<void(const std::string& item_id)> on_menu_event;
  std::function<void(const TrayClick& click)> on_icon_event;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual const std::string& id() const = 0;
  // Replaces the whole menu; ids may repeat those of the old one.
  virtual Status set_menu(const std::vector<TrayMenuItem>& menu) = 0;
};

class TrayService {
 public:
  virtual ~TrayService() = default;
  virtual Result<std::shared_ptr<TrayIcon>> create(TrayIconSpec spec) = 0;
  virtual std::shared_ptr<TrayIcon> find(const std::string& id) = 0;
};

// The process's tray service, chosen once at start (or by a test).
std::shared_ptr<TrayService> tray_service();
void set_tray_service(std::shared_ptr<TrayService> service);

}  // namespace qv::platform
