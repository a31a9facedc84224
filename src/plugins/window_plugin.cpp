// "plugin:window|<op>": operations of the pages on a window: the caller's own
// one, or the one named by `label`.
#include "command/command.h"
#include "plugins/command_plugin.h"
#include "plugins/plugins.h"
#include "shell/app.h"

namespace qv::plugins {
namespace {

using shell::Request;
using shell::Window;

// Resolves with the success value converted to Json, otherwise rejects with the error text. The
// query ops use it to answer with a plain value.
template <class T>
void reply(Request& r, const Result<T>& result) {
  if (result.ok()) r.responder.resolve(Json(result.value()));
  else r.responder.reject(result.error());
}
// A successful Status resolves to null, so the action ops answer with no value.
void reply(Request& r, const Status& status) {
  if (status.ok()) r.responder.resolve(nullptr);
  else r.responder.reject(status.error());
}

// Every op registered through op() first finds its target window, so each handler receives a live
// Window. set_theme is the one handler that needs no window.
class WindowPlugin final : public CommandPlugin {
 public:
  using Op = std::function<void(Window&, const command::Args&, Request&)>;

  // Window methods that take no argument and return Status go through status_op. The other ops
  // read and check their arguments before they call the window.
  explicit WindowPlugin(std::shared_ptr<WindowExtras> extras) : CommandPlugin("window"), extras_(std::move(extras)) {
    status_op("show", &Window::show);
    status_op("hide", &Window::hide);
    status_op("close", &Window::close);
    status_op("destroy", &Window::destroy);
    status_op("minimize", &Window::minimize);
    status_op("unminimize", &Window::unminimize);
    status_op("set_focus", &Window::set_focus);
    op("is_visible", [](Window& w, const command::Args&, Request& r) { reply(r, w.is_visible()); });
    op("is_minimized", [](Window& w, const command::Args&, Request& r) { reply(r, w.is_minimized()); });
    op("scale_factor", [](Window& w, const command::Args&, Request& r) { reply(r, w.scale_factor()); });
    // label() cannot fail, so this op resolves directly instead of going through reply.
    op("label", [](Window& w, const command::Args&, Request& r) { r.responder.resolve(w.label()); });
    op("outer_position", [](Window& w, const command::Args&, Request& r) {
      auto p = w.outer_position();
      if (!p.ok()) return r.responder.reject(p.error());
      r.responder.resolve(Json{{"x", p->x}, {"y", p->y}});
    });
    op("inner_size", [](Window& w, const command::Args&, Request& r) {
      auto s = w.inner_size();
      if (!s.ok()) return r.responder.reject(s.error());
      r.responder.resolve(Json{{"width", s->width}, {"height", s->height}});
    });
    op("set_position", [](Window& w, const command::Args& a, Request& r) {
      auto x = a.get<double>("x");
      if (!x.ok()) return r.responder.reject(x.error());
      auto y = a.get<double>("y");
      if (!y.ok()) return r.responder.reject(y.error());
      reply(r, w.set_position({*x, *y}));
    });
    op("set_size", [](Window& w, const command::Args& a, Request& r) {
      auto width = a.get<double>("width");
      if (!width.ok()) return r.responder.reject(width.error());
      auto height = a.get<double>("height");
      if (!height.ok()) return r.responder.reject(height.error());
      // Checked before the window is called. A width or height of 0 or less, for example {0, 300},
      // is rejected here.
      if (*width <= 0 || *height <= 0) return r.responder.reject("A window size must be positive");
      reply(r, w.set_size({*width, *height}));
    });
    op("set_always_on_top", [](Window& w, const command::Args& a, Request& r) {
      auto value = a.get<bool>("value");
      if (!value.ok()) return r.responder.reject(value.error());
      reply(r, w.set_always_on_top(*value));
    });
    op("set_title", [](Window& w, const command::Args& a, Request& r) {
      auto title = a.get<std::string>("title");
      if (!title.ok()) return r.responder.reject(title.error());
      reply(r, w.set_title(*title));
    });
    // The drag starts on the main thread through extras. The closure holds its own copy of the
    // extras_ pointer but only a reference to the window.
    op("start_dragging", [this](Window& w, const command::Args&, Request& r) {
      on_main(r, [extras = extras_, &w] { return extras->start_dragging(w); });
    });
    op("start_resize_dragging", [this](Window& w, const command::Args& a, Request& r) {
      auto direction = a.get<std::string>("direction");
      if (!direction.ok()) return r.responder.reject(direction.error());
      on_main(r, [extras = extras_, &w, d = *direction] { return extras->start_resize_dragging(w, d); });
    });
    // The theme is the application's: GTK has no per-window dark variant.
    on("set_theme", [this](Request& r) {
      // set_theme is registered with on() rather than op(), so it ignores any label and works with
      // no caller window at all.
      command::Args a(r);
      auto theme = a.optional<std::string>("theme");
      if (!theme.ok()) return r.responder.reject(theme.error());
      // An absent or null theme passes with no value. Any string other than exactly "light" or
      // "dark" is rejected, and the match is case-sensitive, so "Dark" fails.
      if (*theme && **theme != "light" && **theme != "dark")
        return r.responder.reject("Unknown theme \"" + **theme + "\": expected \"light\", \"dark\" or null");
      on_main(r, [extras = extras_, t = *theme] { return extras->set_theme(t); });
    });
  }

 private:
  // Wraps fn: it parses the arguments once, resolves the target window, rejects on failure, and
  // otherwise passes the dereferenced window and the same Args to fn.
  void op(const std::string& name, Op fn) {
    on(name, [fn = std::move(fn)](Request& r) {
      command::Args args(r);
      auto window = target(r, args);
      if (!window.ok()) return r.responder.reject(window.error());
      fn(**window, args, r);
    });
  }
  // method must be a member of Window that takes no arguments and returns Status. Examples are
  // show and hide.
  void status_op(const std::string& name, Status (Window::*method)()) {
    op(name, [method](Window& w, const command::Args&, Request& r) { reply(r, (w.*method)()); });
  }

  // An explicit label wins; otherwise the caller's own window label is used. An empty result is
  // rejected, so an explicit empty label fails too, and a request with no app reports "Window not
  // found".
  static Result<shell::WindowPtr> target(Request& r, const command::Args& args) {
    auto label = args.optional<std::string>("label");
    if (!label.ok()) return Err{label.error()};
    std::string name = label->value_or(r.window_label);
    if (name.empty()) return Err{std::string("No window: the request names none and comes from no window")};
    auto window = r.app ? r.app->get_window(name) : nullptr;
    if (!window) return Err{"Window not found: " + name};
    return window;
  }

  // Rejects at once when the app is gone. If run_on_main_thread itself fails, that failure is the
  // answer; otherwise the answer is the Status that work produced.
  static void on_main(Request& r, std::function<Status()> work) {
    if (!r.app) return r.responder.reject(std::string(shell::kMainThreadGone));
    Status result;
    auto ran = r.app->run_on_main_thread([&] { result = work(); });
    reply(r, ran.ok() ? result : ran);
  }

  // Shared with the drag and theme closures, which copy this pointer.
  std::shared_ptr<WindowExtras> extras_;
};

}  // namespace

// Ownership of extras is shared between the caller and the plugin it returns.
std::unique_ptr<shell::Plugin> window_ops(std::shared_ptr<WindowExtras> extras) {
  return std::make_unique<WindowPlugin>(std::move(extras));
}

}  // namespace qv::plugins
