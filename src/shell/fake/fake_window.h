#pragma once
// A window of the fake shell: its state lives in memory, its operations run at
// once on the calling thread, and the test side can act as the user or the
// window manager (close button, moving, resizing).

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/fake/fake_page.h"
#include "shell/window.h"

namespace qv::shell::fake {

class FakeApp;

struct FakeWindowState {
  std::string title;
  LogicalPosition position;
  LogicalSize size;
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  bool always_on_top = false;
  double scale_factor = 1.0;
};

class FakeWindow final : public Window, public std::enable_shared_from_this<FakeWindow> {
 public:
  FakeWindow(std::weak_ptr<FakeApp> app, WindowOptions options, uint64_t native_id, double scale);

  const std::string& label() const override { return options_.label; }
  Status show() override;
  Status hide() override;
  Status minimize() override;
  Status unminimize() override;
  Status set_focus() override;
  Result<bool> is_visible() override;
  Result<bool> is_minimized() override;
  Result<double> scale_factor() override;
  Status set_title(const std::string& title) override;
  Status set_position(LogicalPosition position) override;
  Status set_size(LogicalSize size) override;
  Status set_always_on_top(bool on) override;
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> inner_size() override;
  Status close() override;
  Status destroy() override;
  std::optional<uint64_t> native_handle() override;
  void emit(const std::string& event, const Json& payload) override;

  // Test side.
  const WindowOptions& options() const { return options_; }
  FakeWindowState state() const;
  bool alive() const;
  void set_scale(double scale);
  FakePage& page() { return *page_; }
  FakePagePtr page_ptr() { return page_; }
  // The user presses the close button (a close request, as close() does).
  void user_close() { (void)close(); }
  // The window manager moved or resized the window (physical pixels).
  void user_move(PhysicalPosition position);
  void user_resize(PhysicalSize size);
  // destroy() fails with this text and the window stays (empty: it works).
  void refuse_destroy(std::string text);

  // Called by the app.
  void mark_destroyed();
  void set_focused(bool focused);

 private:
  Status check_alive() const;
  // The size the window takes for a requested one: its maximum, then its minimum.
  LogicalSize clamp_size(LogicalSize size) const;

  std::weak_ptr<FakeApp> app_;
  const WindowOptions options_;
  const uint64_t native_id_;
  FakePagePtr page_;
  mutable std::mutex mutex_;
  FakeWindowState state_;
  bool alive_ = true;
  std::string destroy_refusal_;
};

using FakeWindowPtr = std::shared_ptr<FakeWindow>;

}  // namespace qv::shell::fake
