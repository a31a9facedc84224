#pragma once
// A scripted screen for tests. Monitors, toolkit monitors, windows and the
// cursor are set by the test; captures are pattern images whose pixels encode
// their desktop coordinates (see desktop_pixel), window captures encode the
// window id and the pixel's place in the window. Every operation can be made
// to fail with a text, and a hook can run before it (to sleep, block on a
// latch, or throw to simulate a crash).

#include <array>
#include <functional>
#include <map>
#include <mutex>

#include "platform/screen.h"

namespace qv::platform {

enum class ScreenOp { Monitors, ToolkitMonitors, Capture, Cursor, Windows, CaptureWindow, Flush };

struct FakeWindow {
  ScreenWindow window;
  std::string app_name;
  // Replaces the pattern image of the window's frame size.
  std::optional<image::RgbaImage> image;
};

class FakeScreen final : public ScreenService {
 public:
  // The colour the fake desktop has at (x, y): red and green are the low bytes
  // of x and y, blue holds bits 8–11 of both, alpha is opaque.
  static std::array<uint8_t, 4> desktop_pixel(int32_t x, int32_t y);
  // A window image's pixel: red = low byte of the id, green and blue = low
  // bytes of the column and row, alpha opaque.
  static std::array<uint8_t, 4> window_pixel(uint32_t id, uint32_t column, uint32_t row);

  void set_monitors(std::vector<ScreenMonitor> monitors);
  void set_toolkit_monitors(std::vector<ToolkitMonitor> monitors);
  void set_toolkit_primary(Result<std::optional<ToolkitMonitor>> primary);
  void set_cursor(std::optional<CursorPosition> cursor);  // nothing: the read fails
  void set_windows(std::vector<FakeWindow> windows);
  void set_own_process_id(int64_t pid);
  // Answers desktop captures instead of the pattern (e.g. empty images).
  void set_capture(std::function<Result<image::RgbaImage>(const ScreenRect&)> capture);

  void fail(ScreenOp op, std::string text);
  void clear_failure(ScreenOp op);
  void before(ScreenOp op, std::function<void()> hook);
  int calls(ScreenOp op) const;
  std::vector<ScreenRect> captured_rects() const;

  Result<std::vector<ScreenMonitor>> monitors() override;
  std::vector<ToolkitMonitor> toolkit_monitors() override;
  Result<std::optional<ToolkitMonitor>> toolkit_primary_monitor() override;
  Result<image::RgbaImage> capture(const ScreenRect& rect) override;
  Result<CursorPosition> cursor_position() override;
  Result<std::vector<ScreenWindow>> windows() override;
  Result<image::RgbaImage> capture_window(uint32_t id) override;
  std::string app_name(const ScreenWindow& window) override;
  int64_t own_process_id() const override;
  void flush_compositor() override;

 private:
  // Counts the call, runs the hook outside the lock and answers the scripted
  // failure, if any.
  std::optional<std::string> enter(ScreenOp op);

  mutable std::mutex mutex_;
  std::vector<ScreenMonitor> monitors_;
  std::vector<ToolkitMonitor> toolkit_;
  std::optional<Result<std::optional<ToolkitMonitor>>> toolkit_primary_;
  std::optional<CursorPosition> cursor_ = CursorPosition{};
  std::vector<FakeWindow> windows_;
  int64_t own_pid_ = 1;
  std::function<Result<image::RgbaImage>(const ScreenRect&)> capture_;
  std::map<ScreenOp, std::string> failures_;
  std::map<ScreenOp, std::function<void()>> hooks_;
  std::map<ScreenOp, int> calls_;
  std::vector<ScreenRect> captured_;
};

}  // namespace qv::platform
