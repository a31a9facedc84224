/*
 * Implements a fake window whose state sits in memory under its own mutex. Setters change state_
 * and, after unlocking, report moves, resizes and focus changes to the app as window events.
 * Geometry is stored in logical pixels and reported in physical ones by multiplying by the scale
 * factor and rounding to nearest; user_move and user_resize divide back. Once mark_destroyed
 * clears alive_, locked operations fail with "window not found" and user actions do nothing.
 */
#include "shell/fake/fake_window.h"

#include <algorithm>
#include <cmath>

#include "shell/fake/fake_app.h"

namespace qv::shell::fake {
namespace {
constexpr const char* kWindowGone = "window not found";
// The fake desktop: one 1920x1080 monitor at the origin, in logical pixels.
constexpr double kScreenWidth = 1920;
constexpr double kScreenHeight = 1080;
}  // namespace

FakeWindow::FakeWindow(std::weak_ptr<FakeApp> app, WindowOptions options, uint64_t native_id, double scale)
    : app_(app), options_(std::move(options)), native_id_(native_id) {
  page_ = std::make_shared<FakePage>(app, options_.label);
  state_.title = options_.title;
  state_.size = options_.size;
  state_.size = clamp_size(state_.size);
  // Centered on the fake screen when asked, or when no position is given: an 800x600 window lands
  // at (560, 240), and one wider than the screen gets x 0.
  if (options_.center || !options_.position) {
    state_.position = {std::max(0.0, (kScreenWidth - state_.size.width) / 2),
                       std::max(0.0, (kScreenHeight - state_.size.height) / 2)};
  } else {
    state_.position = *options_.position;
  }
  state_.visible = options_.visible;
  state_.always_on_top = options_.always_on_top;
  state_.scale_factor = scale;
}

// Maximum first, then minimum, so the minimum wins a conflict: with max 500 and min 600, a request
// of 700 gives 500 and then 600.
LogicalSize FakeWindow::clamp_size(LogicalSize size) const {
  if (options_.max_size) {
    size.width = std::min(size.width, options_.max_size->width);
    size.height = std::min(size.height, options_.max_size->height);
  }
  if (options_.min_size) {
    size.width = std::max(size.width, options_.min_size->width);
    size.height = std::max(size.height, options_.min_size->height);
  }
  return size;
}

Status FakeWindow::check_alive() const {
  if (!alive_) return Err{std::string(kWindowGone)};
  return {};
}

// The lock lasts to the end of the enclosing block, so each use holds it until return or until
// that block ends.
#define QV_FAKE_LOCKED_OR_FAIL              \
  std::unique_lock lock(mutex_);            \
  if (auto s = check_alive(); !s.ok()) return Err{std::move(s).error()}

Status FakeWindow::show() {
  bool take_focus = false;
  {
    QV_FAKE_LOCKED_OR_FAIL;
    state_.visible = true;
    take_focus = options_.focus && options_.focusable && !state_.focused;
  }
  // Runs outside the lock because focus_window calls back into set_focused, which takes this
  // mutex.
  if (take_focus)
    if (auto app = app_.lock()) app->focus_window(label());
  return {};
}

Status FakeWindow::hide() {
  bool was_focused;
  {
    QV_FAKE_LOCKED_OR_FAIL;
    state_.visible = false;
    was_focused = state_.focused;
  }
  // Only this window loses focus; no other window gains it.
  if (was_focused) set_focused(false);
  return {};
}

Status FakeWindow::minimize() {
  QV_FAKE_LOCKED_OR_FAIL;
  state_.minimized = true;
  return {};
}

Status FakeWindow::unminimize() {
  QV_FAKE_LOCKED_OR_FAIL;
  state_.minimized = false;
  return {};
}

Status FakeWindow::set_focus() {
  {
    QV_FAKE_LOCKED_OR_FAIL;
    // A window that is non-focusable or already focused returns success without any change.
    if (!options_.focusable || state_.focused) return {};
  }
  if (auto app = app_.lock()) app->focus_window(label());
  return {};
}

Result<bool> FakeWindow::is_visible() {
  QV_FAKE_LOCKED_OR_FAIL;
  return state_.visible;
}

Result<bool> FakeWindow::is_minimized() {
  QV_FAKE_LOCKED_OR_FAIL;
  return state_.minimized;
}

Result<double> FakeWindow::scale_factor() {
  QV_FAKE_LOCKED_OR_FAIL;
  return state_.scale_factor;
}

Status FakeWindow::set_title(const std::string& title) {
  QV_FAKE_LOCKED_OR_FAIL;
  state_.title = title;
  return {};
}

Status FakeWindow::set_position(LogicalPosition position) {
  PhysicalPosition physical;
  {
    QV_FAKE_LOCKED_OR_FAIL;
    state_.position = position;
    // For example, (100.5, 20) at scale 1.5 is reported as Moved at (151, 30).
    physical = {static_cast<int32_t>(std::lround(position.x * state_.scale_factor)),
                static_cast<int32_t>(std::lround(position.y * state_.scale_factor))};
  }
  if (auto app = app_.lock()) app->window_event(label(), WindowEvent{WindowEvent::Kind::Moved, {}, physical});
  return {};
}

Status FakeWindow::set_size(LogicalSize size) {
  PhysicalSize physical;
  {
    QV_FAKE_LOCKED_OR_FAIL;
    // The stored and reported size is the clamped one: a width of 1000 with a maximum of 800 at
    // scale 2 reports 1600.
    size = clamp_size(size);
    state_.size = size;
    physical = {static_cast<uint32_t>(std::lround(size.width * state_.scale_factor)),
                static_cast<uint32_t>(std::lround(size.height * state_.scale_factor))};
  }
  if (auto app = app_.lock()) app->window_event(label(), WindowEvent{WindowEvent::Kind::Resized, physical, {}});
  return {};
}

Status FakeWindow::set_always_on_top(bool on) {
  QV_FAKE_LOCKED_OR_FAIL;
  state_.always_on_top = on;
  return {};
}

Result<PhysicalPosition> FakeWindow::outer_position() {
  QV_FAKE_LOCKED_OR_FAIL;
  return PhysicalPosition{static_cast<int32_t>(std::lround(state_.position.x * state_.scale_factor)),
                          static_cast<int32_t>(std::lround(state_.position.y * state_.scale_factor))};
}

Result<PhysicalSize> FakeWindow::inner_size() {
  QV_FAKE_LOCKED_OR_FAIL;
  return PhysicalSize{static_cast<uint32_t>(std::lround(state_.size.width * state_.scale_factor)),
                      static_cast<uint32_t>(std::lround(state_.size.height * state_.scale_factor))};
}

#undef QV_FAKE_LOCKED_OR_FAIL

// Goes through the app's close request, so a handler may prevent it; success is returned either
// way.
Status FakeWindow::close() {
  if (!alive()) return Err{std::string(kWindowGone)};
  auto app = app_.lock();
  if (!app) return Err{std::string(kWindowGone)};
  app->close_window(label());
  return {};
}

void FakeWindow::refuse_destroy(std::string text) {
  std::lock_guard lock(mutex_);
  destroy_refusal_ = std::move(text);
}

// A refusal text blocks only this call; close() destroys through the app and does not consult it.
Status FakeWindow::destroy() {
  if (!alive()) return Err{std::string(kWindowGone)};
  {
    std::lock_guard lock(mutex_);
    if (!destroy_refusal_.empty()) return Err{destroy_refusal_};
  }
  auto app = app_.lock();
  if (!app) return Err{std::string(kWindowGone)};
  app->destroy_window(label());
  return {};
}

// nullopt once the window is dead.
std::optional<uint64_t> FakeWindow::native_handle() {
  std::lock_guard lock(mutex_);
  if (!alive_) return std::nullopt;
  return native_id_;
}

// Emits through the app with this window's own label as the target.
void FakeWindow::emit(const std::string& event, const Json& payload) {
  if (auto app = app_.lock()) app->emit_to(label(), event, payload);
}

FakeWindowState FakeWindow::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool FakeWindow::alive() const {
  std::lock_guard lock(mutex_);
  return alive_;
}

// Logical geometry stays the same, so reported physical values follow the new factor; no event is
// sent.
void FakeWindow::set_scale(double scale) {
  std::lock_guard lock(mutex_);
  state_.scale_factor = scale;
}

void FakeWindow::user_move(PhysicalPosition position) {
  {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    // For example, (300, 150) at scale 2 is stored as (150, 75), while the event carries the
    // position as given.
    state_.position = {position.x / state_.scale_factor, position.y / state_.scale_factor};
  }
  if (auto app = app_.lock()) app->window_event(label(), WindowEvent{WindowEvent::Kind::Moved, {}, position});
}

void FakeWindow::user_resize(PhysicalSize size) {
  {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    // Unlike set_size, no minimum or maximum clamp applies here.
    state_.size = {size.width / state_.scale_factor, size.height / state_.scale_factor};
  }
  if (auto app = app_.lock()) app->window_event(label(), WindowEvent{WindowEvent::Kind::Resized, size, {}});
}

// Sends no event; callers decide what follows.
void FakeWindow::mark_destroyed() {
  std::lock_guard lock(mutex_);
  alive_ = false;
  state_.visible = false;
  state_.focused = false;
}

void FakeWindow::set_focused(bool focused) {
  {
    std::lock_guard lock(mutex_);
    // No event is sent for a dead window or an unchanged state.
    if (!alive_ || state_.focused == focused) return;
    state_.focused = focused;
  }
  if (auto app = app_.lock()) {
    WindowEvent e{WindowEvent::Kind::Focused};
    e.focused = focused;
    app->window_event(label(), e);
  }
}

}  // namespace qv::shell::fake
