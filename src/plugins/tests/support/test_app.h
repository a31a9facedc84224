#pragma once
// A small in-process application for plugin tests: windows that record what
// was done to them, the main thread and the runtime run work inline, and
// requests answer into a recorder.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/app.h"
#include "shell/request.h"

namespace qv::plugins::testing {

// Every mutating operation goes through act, so setting fail makes all of them return that error
// without changing any field. The getters ignore fail.
class TestWindow final : public shell::Window {
 public:
  explicit TestWindow(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  Status show() override { return act([&] { visible = true; }); }
  Status hide() override { return act([&] { visible = false; }); }
  Status minimize() override { return act([&] { minimized = true; }); }
  Status unminimize() override { return act([&] { minimized = false; }); }
  Status set_focus() override { return act([&] { ++focus_count; }); }
  Result<bool> is_visible() override { return visible; }
  Result<bool> is_minimized() override { return minimized; }
  Result<double> scale_factor() override { return scale; }
  Status set_title(const std::string& t) override { return act([&] { title = t; }); }
  Status set_position(shell::LogicalPosition p) override { return act([&] { position = p; }); }
  Status set_size(shell::LogicalSize s) override { return act([&] { size = s; }); }
  Status set_always_on_top(bool on) override { return act([&] { always_on_top = on; }); }
  // Physical values are the logical ones times scale, truncated to integers. For example, a size
  // of 800x600 at scale 1.5 gives 1200x900.
  Result<shell::PhysicalPosition> outer_position() override {
    return shell::PhysicalPosition{int32_t(position.x * scale), int32_t(position.y * scale)};
  }
  Result<shell::PhysicalSize> inner_size() override {
    return shell::PhysicalSize{uint32_t(size.width * scale), uint32_t(size.height * scale)};
  }
  Status close() override { return act([&] { closed = true; }); }
  Status destroy() override { return act([&] { destroyed = true; }); }
  std::optional<uint64_t> native_handle() override { return handle; }
  void emit(const std::string&, const Json&) override {}

  bool visible = false, minimized = false, always_on_top = false, closed = false, destroyed = false;
  int focus_count = 0;
  double scale = 1.0;
  std::string title;
  shell::LogicalPosition position;
  shell::LogicalSize size{800, 600};
  std::optional<std::string> fail;  // every operation fails with this text
  std::optional<uint64_t> handle;   // the X11 window id, when a test has one

 private:
  template <class F>
  Status act(F f) {
    if (fail) return Err{*fail};
    f();
    return {};
  }
  std::string label_;
};

// The base classes after App are inherited privately and are reached only through runtime() and
// resources(), which return this object.
class TestApp final : public shell::App, shell::TaskRuntime, shell::ResourceStore {
 public:
  // Replaces any window already stored under the same label. create_window is the path that
  // refuses duplicates.
  std::shared_ptr<TestWindow> add_window(const std::string& label) {
    auto w = std::make_shared<TestWindow>(label);
    windows[label] = w;
    return w;
  }

  Result<shell::WindowPtr> create_window(const shell::WindowOptions& o) override {
    if (windows.count(o.label)) return Err{"a window with the label `" + o.label + "` already exists"};
    return shell::WindowPtr(add_window(o.label));
  }
  shell::WindowPtr get_window(const std::string& label) override {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
  }
  // Labels come out in std::map order, which is sorted.
  std::vector<std::string> window_labels() override {
    std::vector<std::string> out;
    for (auto& [k, v] : windows) out.push_back(k);
    return out;
  }
  void emit(const std::string&, const Json&) override {}
  void emit_to(const std::string&, const std::string&, const Json&) override {}
  shell::ListenerId listen(const std::string&, shell::EventHandler) override { return 0; }
  shell::ListenerId once(const std::string&, shell::EventHandler) override { return 0; }
  void unlisten(shell::ListenerId) override {}
  // Setting loop_gone makes main-thread work fail with the shell's main-thread-gone text instead
  // of running.
  Status run_on_main_thread(std::function<void()> work) override {
    if (loop_gone) return Err{std::string(shell::kMainThreadGone)};
    work();
    return {};
  }
  bool is_main_thread() const override { return true; }
  shell::TaskRuntime& runtime() override { return *this; }
  shell::ResourceStore& resources() override { return *this; }
  Status request_exit(int32_t) override { return {}; }
  // Ends the whole test process at once, without running destructors.
  [[noreturn]] void exit_now(int32_t code) override { std::_Exit(code); }
  std::filesystem::path web_data_dir() const override { return {}; }
  const shell::StateRegistry& states() const override { return states_; }

  void spawn(std::function<void()> task) override { task(); }
  void spawn_blocking(std::function<void()> task) override { task(); }
  void put(const std::string&, std::shared_ptr<const std::vector<uint8_t>>, const std::string&) override {}
  void remove(const std::string&) override {}

  std::map<std::string, std::shared_ptr<TestWindow>> windows;
  bool loop_gone = false;

 private:
  shell::StateRegistry states_;
};

// What a request was answered with.
struct Answer {
  // answered stays false when the plugin never used the responder. ok then has no meaning.
  bool answered = false;
  bool ok = false;
  Json value;  // the value, or the error
};

class RecordingSink final : public shell::Responder::Sink {
 public:
  explicit RecordingSink(std::shared_ptr<Answer> a) : answer_(std::move(a)) {}
  // Each callback overwrites the Answer, so only the last response is kept.
  void value(const Json& v) override { *answer_ = {true, true, v}; }
  void string(std::string text) override { *answer_ = {true, true, Json(std::move(text))}; }
  void error(const Json& e) override { *answer_ = {true, false, e}; }

 private:
  std::shared_ptr<Answer> answer_;
};

// Sends "plugin:<plugin name>|<command>" to the plugin as the shell would.
struct Call {
  // handled is whatever plugin.handle returned, which is separate from whether the request was
  // answered.
  bool handled = false;
  std::shared_ptr<Answer> answer = std::make_shared<Answer>();
  // ok() and failed() are both false while the request is unanswered.
  bool ok() const { return answer->answered && answer->ok; }
  bool failed() const { return answer->answered && !answer->ok; }
  const Json& value() const { return answer->value; }
  // A string error is returned as it is, and any other JSON error is returned as its dump.
  std::string error() const { return answer->value.is_string() ? answer->value.get<std::string>() : answer->value.dump(); }
};

// The default window label is "main", but a TestApp has a window of that label only after a test
// adds one.
inline Call call(shell::Plugin& plugin, std::shared_ptr<shell::App> app, const std::string& command,
                 Json args = Json::object(), std::string window_label = "main") {
  Call c;
  shell::Request r;
  // Builds the full "plugin:<name>|<command>" form of the command, while handle receives only the
  // bare command.
  r.command = "plugin:" + plugin.name() + "|" + command;
  r.args = std::move(args);
  r.window_label = std::move(window_label);
  r.app = std::move(app);
  r.responder = shell::Responder(std::make_shared<RecordingSink>(c.answer));
  c.handled = plugin.handle(command, r);
  return c;
}

}  // namespace qv::plugins::testing
