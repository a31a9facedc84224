/*
 * The service keeps the icons it creates in a map by id, so tests can fetch the fake type through
 * icon() and drive it. choose and click forward straight to the handlers in the icon's spec. Both
 * create and set_menu can be armed to fail once.
 */
#include "platform/fake/tray_fake.h"

namespace qv::platform {

Status FakeTrayIcon::set_menu(const std::vector<TrayMenuItem>& menu) {
  std::lock_guard lock(mutex_);
  // The armed failure is used up by one call because it is taken out and reset: the next call
  // succeeds again, and the failed call leaves the menu as it was.
  if (fail_next_) {
    std::string text = std::move(*fail_next_);
    fail_next_.reset();
    return Err{text};
  }
  spec_.menu = menu;
  return {};
}

std::vector<TrayMenuItem> FakeTrayIcon::menu() const {
  std::lock_guard lock(mutex_);
  return spec_.menu;
}

void FakeTrayIcon::choose(const std::string& item_id) {
  if (spec_.on_menu_event) spec_.on_menu_event(item_id);
}

void FakeTrayIcon::click(const TrayClick& click) {
  if (spec_.on_icon_event) spec_.on_icon_event(click);
}

void FakeTrayIcon::fail_next_set_menu(std::string text) {
  std::lock_guard lock(mutex_);
  fail_next_ = std::move(text);
}

Result<std::shared_ptr<TrayIcon>> FakeTrayService::create(TrayIconSpec spec) {
  std::lock_guard lock(mutex_);
  if (fail_next_) {
    std::string text = std::move(*fail_next_);
    fail_next_.reset();
    return Err{text};
  }
  auto icon = std::make_shared<FakeTrayIcon>(std::move(spec));
  // A second icon with the same id replaces the first in the map; the earlier shared pointer stays
  // valid for whoever holds it.
  icons_[icon->id()] = icon;
  return std::shared_ptr<TrayIcon>(icon);
}

// Returns the same object as icon, upcast to the interface, and nullptr for an unknown id.
std::shared_ptr<TrayIcon> FakeTrayService::find(const std::string& id) { return icon(id); }

std::shared_ptr<FakeTrayIcon> FakeTrayService::icon(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = icons_.find(id);
  return it == icons_.end() ? nullptr : it->second;
}

void FakeTrayService::fail_next_create(std::string text) {
  std::lock_guard lock(mutex_);
  fail_next_ = std::move(text);
}

}  // namespace qv::platform
