#pragma once
// One application window: a GtkWindow holding one WebKitWebView with its own
// user content manager, so every request names the window it came from.
// The handle may be used from any thread; GTK work runs on the main thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <memory>

#include "shell/gtk/page_shape.h"
#include "shell/reload_budget.h"
#include "shell/window.h"

namespace qv::shell::gtk {

class GtkApp;

class GtkShellWindow final : public Window, public std::enable_shared_from_this<GtkShellWindow> {
 public:
  // Main thread. automation: the view is controlled by WebDriver.
  // related: a view whose page process the new page joins, or null.
  static Result<std::shared_ptr<GtkShellWindow>> create(const std::shared_ptr<GtkApp>& app,
                                                        const WindowOptions& options, const std::string& url,
                                                        bool automation, WebKitWebView* related = nullptr);
  GtkShellWindow(std::weak_ptr<GtkApp> app, WindowOptions options);
  ~GtkShellWindow() override;

  const std::string& label() const override { return options_.label; }
  const WindowOptions& options() const { return options_; }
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

  // Main thread.
  std::shared_ptr<GtkApp> app() const { return app_.lock(); }
  WebKitWebView* view() const { return view_; }
  bool loaded() const { return loaded_; }
  bool alive() const { return alive_; }
  void evaluate_script(const std::string& script);
  // A window kept ready for later use has no label yet; its page may not
  // reach the core. adopt() gives it its label, title, place and size (the
  // rest of the options must be the ones it was made with). Main thread,
  // before the window is handed to anyone.
  bool spare() const { return spare_; }
  void adopt(const WindowOptions& options);
  // Since when the page has been loaded; nullopt while it loads.
  std::optional<std::chrono::steady_clock::time_point> loaded_since() const { return loaded_since_; }
  // Destroys the native window without any window event (the application is
  // ending, or destroy() already reported it).
  void destroy_native();

 private:
  template <class T>
  Result<T> on_main(std::function<Result<T>()> work);
  Status on_main_status(std::function<Status()> work);
  void build(const std::string& url, bool automation, WebKitWebView* related);
  void add_bridge_script();
  // built: the window exists already and is resized, not only sized.
  void apply_geometry(bool built);
  void request_close();
  void destroy_now();
  double scale() const;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEventFocus*, gpointer self);
  static void on_native_destroyed(GtkWidget*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_invoke(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);
  static gboolean on_emit(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  std::weak_ptr<GtkApp> app_;
  WindowOptions options_;  // changes only in adopt(), before the window is shared
  std::atomic<bool> alive_{true};
  // Main thread only.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* manager_ = nullptr;
  bool loaded_ = false;
  bool spare_ = false;
  std::optional<std::chrono::steady_clock::time_point> loaded_since_;
  bool minimized_ = false;
  bool configured_ = false;
  ReloadBudget reloads_;
  std::unique_ptr<PageShape> shape_;  // transparent windows only
  int last_x_ = 0, last_y_ = 0, last_width_ = 0, last_height_ = 0;
};

}  // namespace qv::shell::gtk
