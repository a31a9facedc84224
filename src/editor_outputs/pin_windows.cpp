/*
 * Keeps the pin windows and their registry in step. show_pin_window picks a free pin-N label,
 * evicting the oldest pin once kMaxPins are open. It waits outside the lock for a window still
 * holding that label to go away, records the image, and only then builds the window. get_pin_data
 * reads entries and close_pin_window drops them. `order` lists labels oldest first and drives both
 * eviction and the cascade offset of new windows. Each path that finds the lock poisoned stops
 * without touching the registry.
 */
#include "editor_outputs/pin_windows.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace qv::editor_outputs {
namespace {

constexpr const char* kPoisoned = "poisoned lock: another task failed inside";

bool contains(const std::vector<std::string>& order, const std::string& label) {
  return std::find(order.begin(), order.end(), label) != order.end();
}

// Removes the label from both the map and `order`. The callers hold pins.mutex when they call it.
void forget(app::PinState& pins, const std::string& label) {
  (void)app::pin_state_remove(pins.pins, label);
  std::erase(pins.order, label);
}

struct Evicted {
  std::string label;
  app::PinData data;
};

// Puts an evicted pin back at the front of `order`, as the oldest again, and restores its data. A
// failed show therefore leaves the registry as it found it. The label is not inserted twice if it
// is already listed.
void undo_eviction(app::PinState& pins, Evicted& evicted) {
  auto guard = pins.mutex.lock();
  if (guard.was_poisoned()) return;
  if (!contains(pins.order, evicted.label)) pins.order.insert(pins.order.begin(), evicted.label);
  pins.pins[evicted.label] = std::move(evicted.data);
}

}  // namespace

shell::LogicalSize pin_window_size(uint32_t width, uint32_t height) {
  // A zero side counts as 1, so the division below never divides by zero. A 0×0 image gives s = 1
  // and then the minimum size, 150×120.
  const double w = width == 0 ? 1 : width, h = height == 0 ? 1 : height;
  // The window is scaled down only, never up, and only by width. For example, 1600×900 gives s =
  // 0.5 and a 800×450 window; 400×300 stays 400×300.
  const double s = std::min(1.0, kPinMaxWidth / w);
  return {std::max(kPinMinWidth, std::round(w * s)), std::max(kPinMinHeight, std::round(h * s))};
}

shell::WindowOptions pin_window_options(const std::string& label, shell::LogicalSize size, double offset,
                                        bool transparent) {
  shell::WindowOptions o;
  o.label = label;
  o.title = "";
  // The query names the registry entry this window shows. opaque=1 is added only when the window
  // is not transparent.
  o.url = "pin.html?label=" + label + (transparent ? "" : "&opaque=1");
  o.size = size;
  o.position = shell::LogicalPosition{offset, offset};
  o.min_size = shell::LogicalSize{kPinMinWidth, kPinMinHeight};
  o.decorations = false;
  o.shadow = false;
  // Without a compositor the page draws an opaque panel: no RGBA window.
  o.transparent = transparent;
  o.always_on_top = true;
  o.skip_taskbar = true;
  o.resizable = true;
  o.sticky = true;
  o.visible = true;
  o.focus = false;
  return o;
}

Result<std::string> show_pin_window(shell::App& app, app::PinState& pins, PinRequest request, const PinHooks& hooks) {
  const shell::LogicalSize size = pin_window_size(request.width, request.height);

  std::optional<Evicted> evicted;
  std::string label;
  {
    auto guard = pins.mutex.lock();
    if (guard.was_poisoned()) return Err_text(kPoisoned);
    // The oldest label is taken out of `order` and the map under this same lock, so the slot
    // search below can reuse it. Its data is kept in case the eviction has to be undone.
    if (pins.order.size() >= kMaxPins) {
      Evicted e{pins.order.front(), {}};
      pins.order.erase(pins.order.begin());
      if (auto data = app::pin_state_remove(pins.pins, e.label)) e.data = std::move(*data);
      evicted = std::move(e);
    }
    // Names are tried from pin-0 upward. With order [pin-0, pin-2, pin-3], the chosen name is
    // pin-1.
    for (std::size_t i = 0; i < kMaxPins && label.empty(); ++i) {
      std::string candidate = "pin-" + std::to_string(i);
      if (!contains(pins.order, candidate)) label = candidate;
    }
    if (label.empty()) return Err_text("No pin window slot available");
  }

  if (evicted) {
    const std::string gone = evicted->label;
    // The label is copied into the lambda because it runs later on the main thread, independent of
    // this function's locals.
    auto posted = app.run_on_main_thread([&app, gone] {
      if (auto window = app.get_window(gone)) (void)window->destroy();
    });
    if (!posted.ok()) {
      undo_eviction(pins, *evicted);
      return Err{std::move(posted).error()};
    }
    auto sleep = hooks.sleep ? hooks.sleep : [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    // This waits on the new label, not the evicted one. The chosen name can be the evicted label
    // itself, and create_window must not run while a window of that name still exists. When the
    // names differ and no such window exists, the loop exits at once. Twenty 50 ms polls bound the
    // wait at 1000 ms.
    for (int polls = 0; app.get_window(label); ++polls) {
      if (polls == kPinSlotPolls) {
        undo_eviction(pins, *evicted);
        return Err{"Pin window " + label + " still exists after " +
                   std::to_string(kPinSlotPoll.count() * kPinSlotPolls) + "ms"};
      }
      sleep(kPinSlotPoll);
    }
  }

  if (hooks.between_locks) hooks.between_locks();

  // The lock was dropped during the wait, so another call may have taken the same label. It is
  // checked again here. The entry is written before the window is built, so the entry already
  // exists when the window appears.
  std::size_t open_before = 0;
  {
    auto guard = pins.mutex.lock();
    if (guard.was_poisoned()) return Err_text(kPoisoned);
    open_before = pins.order.size();
    if (contains(pins.order, label)) return Err{"Pin slot " + label + " was claimed concurrently"};
    pins.pins[label] = app::PinData{std::move(request.image_base64), request.width, request.height};
    pins.order.push_back(label);
  }

  // Cascades new windows: 80 logical units with none open, 140 with two open.
  const double offset = 80 + 30 * double(open_before);
  auto built = app.create_window(pin_window_options(label, size, offset, app.transparency_available()));
  // The slot is freed again, but the evicted pin, if any, is not restored on this path.
  if (!built.ok()) {
    auto guard = pins.mutex.lock();
    if (!guard.was_poisoned()) forget(pins, label);
    return Err{std::move(built).error()};
  }
  return label;
}

std::optional<app::PinData> get_pin_data(app::PinState& pins, const std::string& label) {
  auto guard = pins.mutex.lock();
  if (guard.was_poisoned()) return std::nullopt;
  auto it = pins.pins.find(label);
  if (it == pins.pins.end()) return std::nullopt;
  return it->second;
}

Status close_pin_window(shell::App& app, app::PinState& pins, const std::string& label) {
  {
    auto guard = pins.mutex.lock();
    if (guard.was_poisoned()) return Err_text(kPoisoned);
    forget(pins, label);
  }
  // The registry entry goes first. The window is closed only if it exists, its result is ignored,
  // and an unknown label still succeeds.
  if (auto window = app.get_window(label)) (void)window->close();
  return {};
}

}  // namespace qv::editor_outputs
