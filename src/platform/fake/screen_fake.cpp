/*
 * Scripts a screen for tests, which set the monitors, toolkit monitors, cursor, windows and
 * capture behaviour. Each platform call first goes through enter, which counts the call, runs the
 * test's before hook and returns any scripted failure text. Without a custom capture, screen and
 * window images are synthesized from their coordinates, so a test can tell which pixel came from
 * where. All scripted state sits behind one mutex.
 */
#include "platform/fake/screen_fake.h"

namespace qv::platform {

// Red is the low byte of x and green the low byte of y. Blue packs bits 8 to 11 of x into its low
// nibble and bits 8 to 11 of y into its high nibble, and alpha is 255. For example, (300, 5) gives
// 44, 5, 1, 255. Negative coordinates wrap through the uint32 cast.
std::array<uint8_t, 4> FakeScreen::desktop_pixel(int32_t x, int32_t y) {
  auto ux = uint32_t(x), uy = uint32_t(y);
  return {uint8_t(ux), uint8_t(uy), uint8_t(((ux >> 8) & 0x0F) | ((uy >> 4) & 0xF0)), 255};
}

// Low bytes of the window id, column and row, so a window capture can be told apart from a desktop
// capture.
std::array<uint8_t, 4> FakeScreen::window_pixel(uint32_t id, uint32_t column, uint32_t row) {
  return {uint8_t(id), uint8_t(column), uint8_t(row), 255};
}

void FakeScreen::set_monitors(std::vector<ScreenMonitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}
void FakeScreen::set_toolkit_monitors(std::vector<ToolkitMonitor> monitors) {
  std::lock_guard lock(mutex_);
  toolkit_ = std::move(monitors);
}
void FakeScreen::set_toolkit_primary(Result<std::optional<ToolkitMonitor>> primary) {
  std::lock_guard lock(mutex_);
  toolkit_primary_ = std::move(primary);
}
void FakeScreen::set_cursor(std::optional<CursorPosition> cursor) {
  std::lock_guard lock(mutex_);
  cursor_ = cursor;
}
void FakeScreen::set_windows(std::vector<FakeWindow> windows) {
  std::lock_guard lock(mutex_);
  windows_ = std::move(windows);
}
void FakeScreen::set_own_process_id(int64_t pid) {
  std::lock_guard lock(mutex_);
  own_pid_ = pid;
}
void FakeScreen::set_capture(std::function<Result<image::RgbaImage>(const ScreenRect&)> capture) {
  std::lock_guard lock(mutex_);
  capture_ = std::move(capture);
}
void FakeScreen::fail(ScreenOp op, std::string text) {
  std::lock_guard lock(mutex_);
  failures_[op] = std::move(text);
}
void FakeScreen::clear_failure(ScreenOp op) {
  std::lock_guard lock(mutex_);
  failures_.erase(op);
}
void FakeScreen::before(ScreenOp op, std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  hooks_[op] = std::move(hook);
}
int FakeScreen::calls(ScreenOp op) const {
  std::lock_guard lock(mutex_);
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}
std::vector<ScreenRect> FakeScreen::captured_rects() const {
  std::lock_guard lock(mutex_);
  return captured_;
}

// The call is counted before the hook runs, which lets a test see a call in progress while a latch
// hook holds it. The hook is copied out and run without the lock, so a blocking hook does not hold
// the mutex. Failures are read after the hook, so one set during the hook still applies.
std::optional<std::string> FakeScreen::enter(ScreenOp op) {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    ++calls_[op];
    if (auto it = hooks_.find(op); it != hooks_.end()) hook = it->second;
  }
  if (hook) hook();
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find(op); it != failures_.end()) return it->second;
  return std::nullopt;
}

Result<std::vector<ScreenMonitor>> FakeScreen::monitors() {
  if (auto fail = enter(ScreenOp::Monitors)) return Err{*fail};
  std::lock_guard lock(mutex_);
  return monitors_;
}

std::vector<ToolkitMonitor> FakeScreen::toolkit_monitors() {
  // This call cannot return an error, so a scripted failure yields an empty list.
  if (enter(ScreenOp::ToolkitMonitors)) return {};
  std::lock_guard lock(mutex_);
  return toolkit_;
}

Result<std::optional<ToolkitMonitor>> FakeScreen::toolkit_primary_monitor() {
  // Shares the ToolkitMonitors counter, hook and failure with toolkit_monitors.
  if (auto fail = enter(ScreenOp::ToolkitMonitors)) return Err{*fail};
  std::lock_guard lock(mutex_);
  // A scripted primary wins, a scripted error included. Otherwise the search below widens to int64
  // so x + width cannot overflow. A monitor at x -1920 with width 1920 ends at 0, so it does not
  // hold the origin.
  if (toolkit_primary_) return *toolkit_primary_;
  // Like a toolkit: the monitor holding (0, 0), else the first one.
  for (const auto& m : toolkit_)
    if (m.x <= 0 && m.y <= 0 && int64_t(m.x) + m.width > 0 && int64_t(m.y) + m.height > 0)
      return std::optional<ToolkitMonitor>(m);
  // No toolkit monitors gives an empty optional, not an error.
  if (toolkit_.empty()) return std::optional<ToolkitMonitor>();
  return std::optional<ToolkitMonitor>(toolkit_.front());
}

Result<image::RgbaImage> FakeScreen::capture(const ScreenRect& rect) {
  if (auto fail = enter(ScreenOp::Capture)) return Err{*fail};
  std::function<Result<image::RgbaImage>(const ScreenRect&)> custom;
  {
    std::lock_guard lock(mutex_);
    // The rect is logged even when a custom capture answers, but not when a scripted failure
    // returned earlier.
    captured_.push_back(rect);
    custom = capture_;
  }
  // The custom capture runs outside the lock, on a copy taken under it.
  if (custom) return custom(rect);
  image::RgbaImage img(rect.width, rect.height);
  for (uint32_t r = 0; r < rect.height; ++r) {
    uint8_t* row = img.row(r);
    for (uint32_t c = 0; c < rect.width; ++c) {
      // Adding in int64 keeps rect.x plus the column from overflowing before the int32 wrap.
      auto px = desktop_pixel(int32_t(int64_t(rect.x) + c), int32_t(int64_t(rect.y) + r));
      std::copy(px.begin(), px.end(), row + size_t(c) * 4);
    }
  }
  return img;
}

Result<CursorPosition> FakeScreen::cursor_position() {
  if (auto fail = enter(ScreenOp::Cursor)) return Err{*fail};
  std::lock_guard lock(mutex_);
  // An unset cursor gives its own error text, separate from a scripted failure.
  if (!cursor_) return Err_text("cursor position unavailable");
  return *cursor_;
}

Result<std::vector<ScreenWindow>> FakeScreen::windows() {
  if (auto fail = enter(ScreenOp::Windows)) return Err{*fail};
  std::lock_guard lock(mutex_);
  std::vector<ScreenWindow> out;
  for (const auto& w : windows_) out.push_back(w.window);
  return out;
}

Result<image::RgbaImage> FakeScreen::capture_window(uint32_t id) {
  if (auto fail = enter(ScreenOp::CaptureWindow)) return Err{*fail};
  std::lock_guard lock(mutex_);
  // The first window with a matching id answers. A scripted image wins, and otherwise a
  // frame-sized synthetic image is built, 0x0 when the frame is missing.
  for (const auto& w : windows_) {
    if (w.window.id != id) continue;
    if (w.image) return *w.image;
    ScreenRect frame = w.window.frame.value_or(ScreenRect{});
    image::RgbaImage img(frame.width, frame.height);
    for (uint32_t r = 0; r < frame.height; ++r)
      for (uint32_t c = 0; c < frame.width; ++c) {
        auto px = window_pixel(id, c, r);
        std::copy(px.begin(), px.end(), img.row(r) + size_t(c) * 4);
      }
    return img;
  }
  return Err_text("BadWindow (invalid Window parameter)");
}

std::string FakeScreen::app_name(const ScreenWindow& window) {
  std::lock_guard lock(mutex_);
  for (const auto& w : windows_)
    if (w.window.id == window.id) return w.app_name;
  return {};
}

int64_t FakeScreen::own_process_id() const {
  std::lock_guard lock(mutex_);
  return own_pid_;
}

// Counts the flush and runs its hook; a scripted failure is ignored.
void FakeScreen::flush_compositor() { (void)enter(ScreenOp::Flush); }

}  // namespace qv::platform
