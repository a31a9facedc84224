// Drives the real shell: the page side is JavaScript evaluated in the windows'
// web views, the loop is pumped on the test's (main) thread.
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_backend.h"
#include "shell_driver.h"

namespace qv::shell::testing {
namespace {

// A JSON dump is also a JavaScript literal, so names and arguments go into the script quoted and
// escaped.
std::string js(const Json& value) { return value.dump(); }

class GtkDriver final : public ShellDriver {
 public:
  std::unique_ptr<Backend> backend() override { return make_gtk_backend(); }
  void attach(const AppPtr& app) override { app_ = &gtk::GtkApp::of(*app); }
  bool pump_until(const std::function<bool()>& done) override { return app_->pump_until(done); }

  bool page_ready(const std::string& label) override {
    // First waits for the load. Ready then means the bridge object exists and reports this label.
    // If the loop gives up waiting, the answer is false.
    if (!app_->pump_until([&] { return app_->page_loaded(label); })) return false;
    auto r = eval(label, "return typeof window.__QUORVANE__ === 'object' && window.__QUORVANE__.label;");
    return r.ok() && *r == label;
  }

  bool frames_run(const std::string& label) override {
    // True after two nested animation frames, false when the 5-second timer fires first.
    auto r = eval(label, "return await new Promise((done) => {"
                         "  setTimeout(() => done(false), 5000);"
                         "  requestAnimationFrame(() => requestAnimationFrame(() => done(true)));"
                         "});");
    return r.ok() && *r == true;
  }

  PageAnswer invoke(const std::string& label, const std::string& command, const Json& args) override {
    // A rejected invoke is caught in the page and comes back as {ok: false, value: e}. An
    // evaluation that fails comes back as false with the error text.
    auto r = eval(label, "try { return {ok: true, value: await window.__QUORVANE__.invoke(" + js(command) + ", " +
                             js(args) + ")}; } catch (e) { return {ok: false, value: e}; }");
    if (!r.ok()) return {false, r.error()};
    // A value that JSON.stringify drops, such as undefined, arrives missing and becomes null.
    return {(*r)["ok"].get<bool>(), r->contains("value") ? (*r)["value"] : Json(nullptr)};
  }

  void listen(const std::string& label, const std::string& event) override {
    (void)eval(label, "const ev = " + js(event) + "; window.__rec = window.__rec || {}; window.__rec[ev] = [];"
                      "await window.__QUORVANE__.listen(ev, (e) => window.__rec[ev].push(e)); return true;");
  }

  std::vector<Event> received(const std::string& label, const std::string& event) override {
    auto r = eval(label, "return (window.__rec && window.__rec[" + js(event) + "]) || [];");
    std::vector<Event> out;
    if (!r.ok() || !r->is_array()) return out;
    for (const auto& e : *r) {
      // A missing event name reads as "", a missing payload as null, and a source that is not a
      // string as "".
      out.push_back(Event{e.value("event", ""), e.contains("payload") ? e["payload"] : Json(nullptr),
                          e["source"].is_string() ? e["source"].get<std::string>() : ""});
    }
    return out;
  }

  void emit(const std::string& label, const std::string& event, const Json& payload) override {
    (void)eval(label, "await window.__QUORVANE__.emit(" + js(event) + ", " + js(payload) + "); return true;");
  }

  void emit_to(const std::string& label, const std::string& target, const std::string& event,
               const Json& payload) override {
    (void)eval(label, "await window.__QUORVANE__.emitTo(" + js(target) + ", " + js(event) + ", " + js(payload) +
                          "); return true;");
  }

 private:
  Result<Json> eval(const std::string& label, const std::string& body) {
    // The result crosses as JSON text: the page's own key order survives.
    auto out = std::make_shared<std::optional<Result<Json>>>();
    // The body runs inside an async function, so it may both await and return. Its result is
    // stringified in the page.
    std::string wrapped = "const __run = async () => { " + body + " }; return JSON.stringify(await __run());";
    app_->evaluate(label, wrapped, [out](Result<Json> r) {
      // Parsing without exceptions turns bad text into a discarded value instead of throwing.
      if (r.ok() && r->is_string()) r = Json::parse(r->get<std::string>(), nullptr, false);
      out->emplace(std::move(r));
    });
    // The callback may run after eval has returned, and the shared_ptr keeps its slot alive until
    // then.
    app_->pump_until([&] { return out->has_value(); });
    // An empty slot means the pump stopped before the page answered.
    if (!out->has_value()) return Err{std::string("the page did not answer")};
    return std::move(**out);
  }

  gtk::GtkApp* app_ = nullptr;
};

}  // namespace

std::unique_ptr<ShellDriver> make_driver() { return std::make_unique<GtkDriver>(); }

}  // namespace qv::shell::testing
