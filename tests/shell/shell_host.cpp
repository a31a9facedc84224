// A small application on the GTK shell for the end-to-end tests and the
// benchmarks: one visible window "main" and a few commands that exercise the
// bridge. With --restart-log FILE it appends its pid to FILE once ready and
// asks to restart the first time, to exit the second.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "shell/builder.h"
#include "shell/gtk/gtk_backend.h"

using namespace qv;
using namespace qv::shell;

namespace {

// Commands of the host app. Each known command replies through the responder and returns true; any
// other name returns false, so the router answers "not found".
bool handle(Request& r) {
  const std::string& c = r.command;
  if (c == "echo") {
    r.responder.resolve(Json{{"args", r.args}, {"label", r.window_label}});
  } else if (c == "emit_back") {
    r.app->emit_to(r.window_label, "echo-event", r.args);
    r.responder.resolve(nullptr);
  } else if (c == "emit_burst") {
    // A missing "count" is 0: no events are sent and the reply is 0. The "burst" events go only to
    // the calling window.
    int n = r.args.value("count", 0);
    for (int i = 0; i < n; ++i) r.app->emit_to(r.window_label, "burst", i);
    r.responder.resolve(n);
  } else if (c == "string_reply") {
    // string_reply and json_reply send the same text of "size" bytes, one as a raw string and one
    // as a JSON string, so the two reply paths can be compared. A size of 0 gives an empty string.
    r.responder.resolve_string(std::string(r.args.value("size", 0u), 'a'));
  } else if (c == "json_reply") {
    r.responder.resolve(Json(std::string(r.args.value("size", 0u), 'a')));
  } else if (c == "put_resource") {
    auto size = r.args.value("size", 0u);
    // Every byte is set to one constant value. The buffer is stored under "path", which defaults
    // to "blob.bin", with a default octet-stream type.
    auto bytes = std::make_shared<std::vector<uint8_t>>(size, uint8_t(0x42));
    r.app->resources().put(r.args.value("path", "blob.bin"), bytes, r.args.value("type", "application/octet-stream"));
    r.responder.resolve(nullptr);
  } else if (c == "open_window") {
    WindowOptions o;
    o.label = r.args.value("label", "");
    o.title = o.label;
    o.size = {480, 320};
    auto w = r.app->create_window(o);
    // A failed create, such as one with a label already in use, rejects with the backend's error
    // text.
    if (w.ok())
      r.responder.resolve(nullptr);
    else
      r.responder.reject(Json(w.error()));
  } else if (c == "destroy_window") {
    auto w = r.app->get_window(r.args.value("label", ""));
    if (!w) {
      r.responder.reject(Json("no such window"));
    } else {
      (void)w->destroy();
      r.responder.resolve(nullptr);
    }
  } else if (c == "native_handle") {
    // The label defaults to the caller's own window. A missing window, or one with no handle,
    // replies null.
    auto w = r.app->get_window(r.args.value("label", r.window_label));
    auto id = w ? w->native_handle() : std::nullopt;
    r.responder.resolve(id ? Json(*id) : Json(nullptr));
  } else if (c == "exit") {
    (void)r.app->request_exit(r.args.value("code", 0));
    r.responder.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Builder builder(make_gtk_backend(argc, argv));
  builder.invoke_handler(handle);
  AppConfig config;
  WindowOptions main;
  main.label = "main";
  main.title = "Quorvane";
  main.size = {800, 600};
  main.center = true;
  config.windows.push_back(main);
  auto app = builder.build(config);
  if (!app.ok()) {
    std::fprintf(stderr, "building the application failed: %s\n", app.error().c_str());
    return 1;
  }
  std::string restart_log;
  // i + 1 < argc makes sure a value follows the flag; if the flag is given twice, the last one
  // counts.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--restart-log") restart_log = argv[i + 1];
  return builder.run([&](App& a, const RunEvent& e) {
    if (e.kind != RunEvent::Kind::Ready || restart_log.empty()) return;
    // The first run is the one that finds no log yet. It writes its pid and asks to restart with
    // kRestartExitCode. The second run finds the file, adds its pid and exits with 0.
    bool first = !std::ifstream(restart_log).good();
    std::ofstream(restart_log, std::ios::app) << ::getpid() << "\n";
    (void)a.request_exit(first ? kRestartExitCode : 0);
  });
}
