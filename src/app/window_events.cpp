/*
 * Routes each window event by label and kind. A destroyed "pin-" window is removed from both the
 * pin map and the pin order. A destroyed overlay or quick-markup window hands the registered
 * clean-up task to a blocking worker. A close request on the main window becomes a hide plus an
 * event to the page, whenever close-to-tray is on or its state is absent. Moves and resizes of the
 * translation popup are stored in logical units once the popup has reached its placed geometry.
 * The clean-up task lives in a process-wide atomic; until one is stored, destroyed overlays start
 * nothing.
 */
#include "app/window_events.h"

#include <algorithm>
#include <atomic>

#include "app/identity.h"
#include "app/main_window.h"
#include "app/state/close_to_tray_state.h"
#include "app/state/pin_state.h"
#include "app/state/translation_popup_state.h"

namespace qv::app {
namespace {

// An atomic so that a task stored from setup and loaded on the event path do not race; null means
// no clean-up.
std::atomic<WindowDestroyedCleanup> g_destroyed_cleanup{nullptr};

bool starts_with(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

void forget_pin(shell::App& app, const std::string& label) {
  auto pins = app.state<PinState>();
  if (!pins) return;
  auto guard = pins->mutex.lock();
  // On a poisoned lock the pin state is left untouched, rather than changed after another holder
  // failed.
  if (guard.was_poisoned()) return;
  (void)pin_state_remove(pins->pins, label);
  std::erase(pins->order, label);
}

// Within the rounding of a physical pixel.
bool near(double a, double b) { return a > b - 1.0 && a < b + 1.0; }

// Whether a size is the one the popup was opened with, as the window's own
// limits let it be.
bool placed_size_of(shell::LogicalSize size, shell::LogicalSize placed) {
  // Each dimension matches either the placed value or that value clamped to the popup limits. For
  // example, a placed width above kPopupMaxSize.width counts as settled once the window reports
  // the maximum.
  auto limited = [](double v, double low, double high) { return std::max(low, std::min(high, v)); };
  return (near(size.width, placed.width) || near(size.width, limited(placed.width, kPopupMinSize.width, kPopupMaxSize.width))) &&
         (near(size.height, placed.height) ||
          near(size.height, limited(placed.height, kPopupMinSize.height, kPopupMaxSize.height)));
}

void remember_popup_geometry(shell::App& app, const std::string& label, const shell::WindowEvent& event) {
  auto popup = app.state<TranslationPopupState>();
  if (!popup) return;
  // Falls back to a scale of 1 when the window is gone or its scale factor cannot be read.
  double scale = 1.0;
  if (auto window = app.get_window(label)) {
    auto s = window->scale_factor();
    if (s.ok()) scale = *s;
  }
  auto guard = popup->mutex.lock();
  if (guard.was_poisoned()) return;
  if (event.kind == shell::WindowEvent::Kind::Moved) {
    shell::LogicalPosition at{event.position.x / scale, event.position.y / scale};
    // While unsettled, a move only updates the settled flag and is never stored, including the
    // first move that matches. For example, placed at (100, 100) on scale 2, a move to (200, 200)
    // settles it without storing. A later move to (300, 200) is stored as (150, 100).
    if (popup->placed_position && !popup->position_settled) {
      popup->position_settled = near(at.x, popup->placed_position->x) && near(at.y, popup->placed_position->y);
      return;
    }
    popup->position = at;
  } else {
    shell::LogicalSize size{event.size.width / scale, event.size.height / scale};
    if (popup->placed_size && !popup->size_settled) {
      popup->size_settled = placed_size_of(size, *popup->placed_size);
      return;
    }
    popup->size = size;
  }
}

}  // namespace

void set_window_destroyed_cleanup(WindowDestroyedCleanup task) { g_destroyed_cleanup.store(task); }

void on_window_event(shell::App& app, const std::string& label, const shell::WindowEvent& event) {
  using Kind = shell::WindowEvent::Kind;
  if (starts_with(label, "pin-") && event.kind == Kind::Destroyed) {
    forget_pin(app, label);
  }
  if ((starts_with(label, "region-overlay") || label == "quick-markup") && event.kind == Kind::Destroyed) {
    if (auto task = g_destroyed_cleanup.load()) {
      auto handle = app.handle();
      // The clean-up polls for minutes at worst: keep it off the fixed workers.
      app.runtime().spawn_blocking([task, handle, label] { task(handle, label); });
    }
  }
  if (label == kMainWindowLabel && event.kind == Kind::CloseRequested) {
    auto flag = app.state<CloseToTrayState>();
    // A missing CloseToTrayState is treated as close-to-tray being on.
    if (!flag || flag->value.load()) {
      if (event.prevent_close) event.prevent_close();
      // Hidden here, not by the page, so a stalled page never keeps the window
      // on screen; the page still hears of it to release what waits on it.
      if (auto main = app.get_window(kMainWindowLabel)) (void)hide_main_window(*main);
      app.emit_to(kMainWindowLabel, kMainCloseRequestedEvent, Json::object());
    }
  }
  if (label == "translation-popup" && (event.kind == Kind::Moved || event.kind == Kind::Resized)) {
    remember_popup_geometry(app, label, event);
  }
}

// The second instance's arguments and working directory are ignored; it only brings the main
// window back.
void on_second_instance(shell::App& app, const std::vector<std::string>&, const std::string&) {
  reveal_main_window(app);
}

}  // namespace qv::app
