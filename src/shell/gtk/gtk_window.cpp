/*
 * Builds and drives one application window, a GtkWindow holding a single WebKitWebView, and turns
 * its GTK and WebKit signals into the application's window events. create() runs build(), which
 * sets up the native window, the content manager with its "invoke" and "emit" handlers, the view
 * and every signal connection, with this object as the signal data. Public calls may come from any
 * thread: each one goes through on_main(), which runs the GTK work on the main thread and answers
 * "window not found" once the window is gone. destroy_now() is the single place that reports
 * Destroyed, and destroy_native() disconnects the signals before the widgets go, so no handler
 * sees a freed object.
 */
#include "shell/gtk/gtk_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/gtk/bridge_script.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/page_messages.h"
#include "shell/gtk/page_policy.h"
#include "shell/gtk/uri_scheme.h"
#include "shell/gtk/web_context.h"
#include "shell/gtk/x11_handle.h"

namespace qv::shell::gtk {
namespace {

// Error text for calls on a window whose application is gone, or whose native window was already
// destroyed.
constexpr const char* kWindowGone = "window not found";

}  // namespace

GtkShellWindow::GtkShellWindow(std::weak_ptr<GtkApp> app, WindowOptions options)
    : app_(std::move(app)), options_(std::move(options)) {}

GtkShellWindow::~GtkShellWindow() = default;

Result<std::shared_ptr<GtkShellWindow>> GtkShellWindow::create(const std::shared_ptr<GtkApp>& app,
                                                               const WindowOptions& options, const std::string& url,
                                                               bool automation, WebKitWebView* related) {
  // A window made without a label is a spare, loaded ahead of use. Signal handlers and
  // handle_invoke/handle_emit check spare_ to stay silent until adopt() clears it.
  auto window = std::make_shared<GtkShellWindow>(app, options);
  window->spare_ = options.label.empty();
  window->build(url, automation, related);
  return window;
}

void GtkShellWindow::apply_geometry(bool built) {
  const auto& o = options_;
  GtkWindow* win = GTK_WINDOW(window_);
  // Logical sizes are rounded and kept at least 1, so 799.6 becomes 800 and 0.4 becomes 1. GTK
  // gets no zero or negative size.
  int width = std::max(1, int(std::lround(o.size.width))), height = std::max(1, int(std::lround(o.size.height)));
  gtk_window_set_default_size(win, width, height);
  // Before the window exists, only the default size counts. Afterwards, a resize is needed to
  // change the size it already has.
  if (built) gtk_window_resize(win, width, height);
  // A window that cannot be resized takes its child's size request, and a
  // web view asks for far more than a thin bar or a toolbar: the view may
  // shrink, the window keeps the size it was given.
  if (!o.resizable) gtk_widget_set_size_request(window_, width, height);
  // Centring takes precedence over an explicit position. With neither option set, the window
  // manager places the window.
  if (o.center)
    gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  else if (o.position)
    gtk_window_move(win, int(std::lround(o.position->x)), int(std::lround(o.position->y)));
}

void GtkShellWindow::add_bridge_script() {
  const std::string asset_files = std::string(kOrigin) + "/" + std::string(kAssetPrefix) + "*";
  const char* allow[] = {"app://localhost/*", nullptr};
  const char* block[] = {asset_files.c_str(), nullptr};
  // Registered at document start, so the bridge exists before any page script runs. The label is
  // baked into the script text, which is why adopt() must replace it.
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(options_.label).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, block);
  webkit_user_content_manager_add_script(manager_, script);
  // The content manager keeps its own reference, so the local one is dropped here.
  webkit_user_script_unref(script);
}

void GtkShellWindow::adopt(const WindowOptions& options) {
  // The URL from the original options is put back after the copy, because the page already loaded
  // here stays in place.
  const std::string url = options_.url;
  options_ = options;
  options_.url = url;
  spare_ = false;
  gtk_window_set_title(GTK_WINDOW(window_), options_.title.c_str());
  apply_geometry(true);
  // A reload (after the page process ended) must bring the label along.
  webkit_user_content_manager_remove_all_scripts(manager_);
  add_bridge_script();
  // Only later loads get the new bridge script. The page already showing learns its label from
  // this evaluated script.
  evaluate_script(name_script(options_.label));
}

void GtkShellWindow::build(const std::string& url, bool automation, WebKitWebView* related) {
  // Called from create() on the main thread while the caller holds the app, so the lock is
  // expected to succeed.
  auto app = app_.lock();
  const auto& o = options_;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, o.title.c_str());
  // Hints are set only when at least one limit is given. The mask tells GDK which of the filled
  // fields to honour.
  if (o.min_size || o.max_size) {
    GdkGeometry hints{};
    int mask = 0;
    if (o.min_size) {
      hints.min_width = int(std::lround(o.min_size->width));
      hints.min_height = int(std::lround(o.min_size->height));
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (o.max_size) {
      hints.max_width = int(std::lround(o.max_size->width));
      hints.max_height = int(std::lround(o.max_size->height));
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(win, nullptr, &hints, GdkWindowHints(mask));
  }
  gtk_window_set_resizable(win, o.resizable);
  gtk_window_set_decorated(win, o.decorations);
  gtk_window_set_deletable(win, o.closable);
  gtk_window_set_keep_above(win, o.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, o.skip_taskbar);
  // One flag drives both hints, so a window left out of the taskbar is also left out of the pager.
  gtk_window_set_skip_pager_hint(win, o.skip_taskbar);
  if (o.sticky) gtk_window_stick(win);
  gtk_window_set_accept_focus(win, o.focusable);
  // A window that refuses focus never takes focus on map, whatever the focus option says.
  gtk_window_set_focus_on_map(win, o.focus && o.focusable);
  if (o.transparent) {
    // Without an RGBA visual on this screen, the window keeps its default visual but is still
    // painted by the app.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_)))
      gtk_widget_set_visual(window_, visual);
    gtk_widget_set_app_paintable(window_, TRUE);
  }
  manager_ = webkit_user_content_manager_new();
  // Both handlers expect a reply. on_invoke and on_emit return TRUE, and the page-message handlers
  // answer each reply themselves.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_, "invoke", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_, "emit", nullptr);
  g_signal_connect(manager_, "script-message-with-reply-received::invoke", G_CALLBACK(on_invoke), this);
  g_signal_connect(manager_, "script-message-with-reply-received::emit", G_CALLBACK(on_emit), this);
  add_bridge_script();

  // A related view brings its web context along.
  if (related)
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                         manager_, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  else
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->context(), "user-content-manager",
                                         manager_, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  // The user agent carries the app's version. Developer extras and console output to stdout follow
  // the app's automation flag rather than this view's automation argument.
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_user_agent(settings, user_agent(app->version()).c_str());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, app->automation());
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, app->automation());
  if (!o.accelerated) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (o.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  // Pairs with the size request in apply_geometry: a fixed-size window must not grow to the web
  // view's natural request.
  if (!o.resizable) gtk_widget_set_size_request(GTK_WIDGET(view_), 1, 1);
  apply_geometry(false);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Only transparent windows get a PageShape. on_configure and on_load_changed check shape_ before
  // using it.
  if (o.transparent) shape_ = std::make_unique<PageShape>(window_, view_);
  // Without file drop, the view stops being a drag target.
  if (!o.file_drop) gtk_drag_dest_unset(GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
  // Fires when GTK destroys the widget on its own. destroy_native() disconnects this handler
  // first, so its own gtk_widget_destroy does not come back here.
  g_signal_connect(window_, "destroy", G_CALLBACK(on_native_destroyed), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  // Realised at once, so the X11 id exists for hidden windows too.
  gtk_widget_realize(window_);
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    // Example: a window that is neither minimizable nor closable gets GDK_FUNC_ALL | MINIMIZE |
    // CLOSE, meaning every function except those two.
    int functions = GDK_FUNC_ALL;
    if (!o.minimizable) functions |= GDK_FUNC_MINIMIZE;
    if (!o.maximizable) functions |= GDK_FUNC_MAXIMIZE;
    if (!o.closable) functions |= GDK_FUNC_CLOSE;
    if (!o.resizable) functions |= GDK_FUNC_RESIZE;
    // With GDK_FUNC_ALL set, the other bits name the functions to remove.
    if (functions != GDK_FUNC_ALL) gdk_window_set_functions(gdk, GdkWMFunction(functions));
  }
  gtk_widget_show(GTK_WIDGET(view_));
  // The load starts while the window may still be hidden. Spares rely on this to be ready before
  // adoption.
  webkit_web_view_load_uri(view_, url.c_str());
  if (o.visible) {
    gtk_widget_show_all(window_);
    if (o.focus && o.focusable) gtk_window_present(win);
  }
}

// Once the native window is gone, positions and sizes are scaled by 1.
double GtkShellWindow::scale() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1.0; }

// Runs work on the main thread and hands its result back. The result is read from out straight
// after run_on_main_thread returns ok, so that call must have run the lambda by then.
template <class T>
Result<T> GtkShellWindow::on_main(std::function<Result<T>()> work) {
  auto app = app_.lock();
  if (!app) return Err{std::string(kWindowGone)};
  // Keeps this object alive until the main-thread work is finished, even if every other owner lets
  // go meanwhile.
  auto self = shared_from_this();
  std::optional<Result<T>> out;
  auto ran = app->run_on_main_thread([&] {
    // Checked on the main thread, so a destroy that ran first turns every later call into
    // kWindowGone instead of touching freed widgets.
    if (!self->alive_ || !self->window_)
      out.emplace(Err{std::string(kWindowGone)});
    else
      out.emplace(work());
  });
  if (!ran.ok()) return Err{std::move(ran).error()};
  return std::move(*out);
}

// Status has no value to carry, so it is wrapped as a Result<bool>, and only its error is passed
// back.
Status GtkShellWindow::on_main_status(std::function<Status()> work) {
  auto r = on_main<bool>([&]() -> Result<bool> {
    auto s = work();
    if (!s.ok()) return Err{std::move(s).error()};
    return true;
  });
  if (!r.ok()) return Err{std::move(r).error()};
  return {};
}

Status GtkShellWindow::show() {
  return on_main_status([this] {
    gtk_widget_show_all(window_);
    // Same focus rule as build(): presenting also raises and focuses, so it is skipped for
    // unfocusable windows.
    if (options_.focus && options_.focusable) gtk_window_present(GTK_WINDOW(window_));
    return Status{};
  });
}

Status GtkShellWindow::hide() {
  return on_main_status([this] {
    gtk_widget_hide(window_);
    return Status{};
  });
}

Status GtkShellWindow::minimize() {
  return on_main_status([this] {
    // Without a window manager nothing reports the state back: keep the
    // request as the state until the desktop says otherwise.
    minimized_ = true;
    gtk_window_iconify(GTK_WINDOW(window_));
    return Status{};
  });
}

Status GtkShellWindow::unminimize() {
  return on_main_status([this] {
    minimized_ = false;
    gtk_window_deiconify(GTK_WINDOW(window_));
    return Status{};
  });
}

Status GtkShellWindow::set_focus() {
  return on_main_status([this] {
    // Unfocusable windows ignore the request and still report success.
    if (!options_.focusable) return Status{};
    // Presenting a hidden window would show it, so hidden windows only move keyboard focus to the
    // view.
    if (gtk_widget_get_visible(window_)) gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return Status{};
  });
}

Result<bool> GtkShellWindow::is_visible() {
  return on_main<bool>([this]() -> Result<bool> { return bool(gtk_widget_get_visible(window_)); });
}

Result<bool> GtkShellWindow::is_minimized() {
  // The value is the last one set by minimize(), unminimize() or on_window_state, not a fresh
  // query to the window manager.
  return on_main<bool>([this]() -> Result<bool> { return minimized_; });
}

Result<double> GtkShellWindow::scale_factor() {
  return on_main<double>([this]() -> Result<double> { return scale(); });
}

Status GtkShellWindow::set_title(const std::string& title) {
  return on_main_status([this, &title] {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    return Status{};
  });
}

Status GtkShellWindow::set_position(LogicalPosition position) {
  return on_main_status([this, position] {
    gtk_window_move(GTK_WINDOW(window_), int(std::lround(position.x)), int(std::lround(position.y)));
    return Status{};
  });
}

Status GtkShellWindow::set_size(LogicalSize size) {
  return on_main_status([this, size] {
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, int(std::lround(size.width))),
                      std::max(1, int(std::lround(size.height))));
    return Status{};
  });
}

Status GtkShellWindow::set_always_on_top(bool on) {
  return on_main_status([this, on] {
    gtk_window_set_keep_above(GTK_WINDOW(window_), on);
    return Status{};
  });
}

Result<PhysicalPosition> GtkShellWindow::outer_position() {
  return on_main<PhysicalPosition>([this]() -> Result<PhysicalPosition> {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    double s = scale();
    // GTK reports logical pixels; multiplying by the scale gives physical ones. For example, x=100
    // at scale 2 gives 200.
    return PhysicalPosition{int32_t(std::lround(x * s)), int32_t(std::lround(y * s))};
  });
}

Result<PhysicalSize> GtkShellWindow::inner_size() {
  return on_main<PhysicalSize>([this]() -> Result<PhysicalSize> {
    int w = 0, h = 0;
    // gtk_window_get_size reports the client area without decorations, converted to physical
    // pixels as in outer_position().
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    double s = scale();
    return PhysicalSize{uint32_t(std::lround(w * s)), uint32_t(std::lround(h * s))};
  });
}

Status GtkShellWindow::close() {
  return on_main_status([this] {
    request_close();
    return Status{};
  });
}

Status GtkShellWindow::destroy() {
  return on_main_status([this] {
    destroy_now();
    return Status{};
  });
}

std::optional<uint64_t> GtkShellWindow::native_handle() {
  auto r = on_main<uint64_t>([this]() -> Result<uint64_t> {
    auto id = x11_window_id(gtk_widget_get_window(window_));
    if (!id) return Err{std::string("not realised")};
    return *id;
  });
  // Every failure becomes nullopt: a gone window, a failed hop to the main thread, or a window
  // without an X11 id.
  if (!r.ok()) return std::nullopt;
  return *r;
}

void GtkShellWindow::emit(const std::string& event, const Json& payload) {
  if (auto app = app_.lock()) app->emit_to(label(), event, payload);
}

void GtkShellWindow::evaluate_script(const std::string& script) {
  if (!alive_ || !view_) return;
  webkit_web_view_evaluate_javascript(view_, script.data(), gssize(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// Asks the application's listeners first. Only a prevent_close() made while window_event() runs
// keeps the window, because the flag is read right after that call returns.
void GtkShellWindow::request_close() {
  auto app = app_.lock();
  if (!app || !alive_) return;
  // The flag is shared with the callback, so the callback stays valid if a listener stores it and
  // calls it later.
  auto prevented = std::make_shared<std::atomic<bool>>(false);
  WindowEvent event{WindowEvent::Kind::CloseRequested};
  event.prevent_close = [prevented] { prevented->store(true); };
  // Listeners may drop the last outside reference to this window; keep holds it until the method
  // returns.
  auto keep = shared_from_this();
  app->window_event(label(), event);
  if (!prevented->load()) destroy_now();
}

void GtkShellWindow::destroy_now() {
  auto app = app_.lock();
  // The exchange lets only the first caller continue. Repeated calls from close, destroy and the
  // destroy signal report Destroyed at most once.
  if (!alive_.exchange(false)) return;
  auto keep = shared_from_this();
  // Runs before the application is told, so listeners of Destroyed already find the native window
  // gone.
  destroy_native();
  // A spare is no window of the application's yet: nothing to forget or report.
  if (app && !spare_) {
    app->forget_window(label());
    app->window_event(label(), WindowEvent{WindowEvent::Kind::Destroyed});
  }
}

void GtkShellWindow::destroy_native() {
  // Also set here, so a later destroy_now() after a direct call returns early and reports nothing.
  alive_ = false;
  shape_.reset();
  if (manager_) {
    // Signals are disconnected before the widget is destroyed; otherwise gtk_widget_destroy would
    // fire on_native_destroyed and re-enter the destroy path.
    g_signal_handlers_disconnect_by_data(manager_, this);
    webkit_user_content_manager_unregister_script_message_handler(manager_, "invoke");
    webkit_user_content_manager_unregister_script_message_handler(manager_, "emit");
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
  // The manager reference taken in build() is dropped only after the view that uses it has been
  // destroyed.
  if (manager_) g_object_unref(manager_);
  window_ = nullptr;
  view_ = nullptr;
  manager_ = nullptr;
}

// --- signals (main thread) ---------------------------------------------------

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // on_delete returns TRUE so GTK skips its default destroy. request_close() decides whether the
  // window goes.
  static_cast<GtkShellWindow*>(data)->request_close();
  return TRUE;  // we destroy the window ourselves unless the close was prevented
}

// Reports Moved and Resized only when the values differ from the last configure. The first event
// reports both. Values are converted to physical pixels with the current scale.
gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  auto app = self->app_.lock();
  // A spare's own place is no one's: its first place is reported once taken.
  if (!app || self->spare_) return FALSE;
  double s = self->scale();
  bool moved = !self->configured_ || e->x != self->last_x_ || e->y != self->last_y_;
  bool resized = !self->configured_ || e->width != self->last_width_ || e->height != self->last_height_;
  self->configured_ = true;
  self->last_x_ = e->x;
  self->last_y_ = e->y;
  self->last_width_ = e->width;
  self->last_height_ = e->height;
  // A Moved listener may close the window. This reference keeps the object valid, and alive_ is
  // checked again before Resized.
  auto keep = self->shared_from_this();
  if (moved) {
    WindowEvent m{WindowEvent::Kind::Moved};
    m.position = {int32_t(std::lround(e->x * s)), int32_t(std::lround(e->y * s))};
    app->window_event(self->label(), m);
  }
  // The shape is refreshed on every size change, whether or not the window is still alive.
  if (resized && self->shape_) self->shape_->refresh_after(100);
  if (resized && self->alive_) {
    WindowEvent r{WindowEvent::Kind::Resized};
    r.size = {uint32_t(std::lround(e->width * s)), uint32_t(std::lround(e->height * s))};
    app->window_event(self->label(), r);
  }
  // FALSE lets GTK continue its own handling of the event.
  return FALSE;
}

gboolean GtkShellWindow::on_window_state(GtkWidget*, GdkEventWindowState* e, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  // Only changes to the iconified bit update minimized_. Other state changes, such as maximise,
  // are ignored.
  if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
    self->minimized_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

gboolean GtkShellWindow::on_focus(GtkWidget*, GdkEventFocus* e, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (self->spare_) return FALSE;
  if (auto app = self->app_.lock()) {
    WindowEvent f{WindowEvent::Kind::Focused};
    // One handler serves both focus-in and focus-out. The event's in field tells which one
    // arrived.
    f.focused = e->in != 0;
    auto keep = self->shared_from_this();
    app->window_event(self->label(), f);
  }
  return FALSE;
}

void GtkShellWindow::on_native_destroyed(GtkWidget*, gpointer data) {
  // Destroyed behind our back (the display went away): report it once.
  auto* self = static_cast<GtkShellWindow*>(data);
  // The widgets are already being destroyed. Clearing these pointers makes destroy_native() skip
  // disconnecting and destroying them again, but it still releases the manager.
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->destroy_now();
}

void GtkShellWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  // Only the start and finish of a load change the state. Redirect and commit events leave it as
  // it was.
  if (event == WEBKIT_LOAD_STARTED) {
    self->loaded_ = false;
    self->loaded_since_.reset();
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    self->loaded_ = true;
    self->loaded_since_ = std::chrono::steady_clock::now();
    if (self->shape_) self->shape_->page_loaded();
  }
}

gboolean GtkShellWindow::on_invoke(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer data) {
  // TRUE tells WebKit the message is taken. handle_invoke answers the reply itself, directly or
  // through the reply sink.
  handle_invoke(*static_cast<GtkShellWindow*>(data), value, reply);
  return TRUE;
}

gboolean GtkShellWindow::on_emit(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer data) {
  handle_emit(*static_cast<GtkShellWindow*>(data), value, reply);
  return TRUE;
}

void GtkShellWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                               gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  // The reload budget decides whether this crash still earns a reload at this time. Once it
  // refuses, the view stays without a page.
  if (self->reloads_.take(ReloadBudget::Clock::now())) {
    std::fprintf(stderr, "quorvane: the page of window %s ended (%d); reloading\n", self->label().c_str(),
                 int(reason));
    webkit_web_view_reload(view);
    return;
  }
  std::string detail = "window " + self->label() + ": the page ended again (" + std::to_string(int(reason)) +
                       "); it stays unloaded until the window is made again";
  std::fprintf(stderr, "quorvane: %s\n", detail.c_str());
  // The give-up is also traced through the app when the app still exists.
  if (auto app = self->app_.lock()) app->trace("page-crash-loop", detail);
}

}  // namespace qv::shell::gtk
