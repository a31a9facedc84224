/*
 * Registers the global capture shortcuts and PrintScreen through the shortcut service. Every
 * service call goes through on_main, which runs it on the application's main thread and waits, or
 * on the caller's thread when no application is given; flatten joins a dispatch error with the
 * call's own status. update_shortcuts clears every registration, registers each readable row with
 * a handler that emits the row's event, and then registers PrintScreen if the process-wide flag is
 * on. set_printscreen_enabled sets that flag before it registers or removes the key. Handlers keep
 * only a weak application pointer and ignore anything but a press.
 */
#include "shortcuts/shortcut_commands.h"

#include <atomic>
#include <cstdio>

#include "app/support_trace.h"
#include "command/command.h"
#include "platform/shortcuts.h"
#include "shortcuts/accelerator.h"

namespace qv::shortcuts {
namespace {

using platform::KeyState;
using platform::Shortcut;
using platform::ShortcutService;

constexpr Shortcut kPrintScreen{0, platform::Key::PrintScreen};
constexpr const char* kMainWindow = "main";

std::atomic<bool> g_printscreen_enabled{false};

// Runs work against the service on the main thread and waits for it.
template <class T>
Result<T> on_main(const shell::AppPtr& app, std::function<T(ShortcutService&)> work) {
  auto service = platform::shortcut_service();
  if (!service) return Err{std::string("no global shortcut service")};
  // Without an application the work runs on the calling thread.
  if (!app) return work(*service);
  // The reference captures stay valid because the result is returned from this call, so the work
  // has run by then.
  return app->run_on_main<T>([&] { return work(*service); });
}

// An error from the dispatch wins; otherwise the work's own status is returned.
Status flatten(Result<Status> r) {
  if (!r.ok()) return Err{r.error()};
  return *r;
}

// Emits the row's event with a null payload only on a press, only while the application lives, and
// only while a window labelled main exists; each emission is traced.
platform::ShortcutHandler emit_hotkey_to_main(std::weak_ptr<shell::App> weak, std::string event) {
  return [weak, event](KeyState state) {
    if (state != KeyState::Pressed) return;
    auto app = weak.lock();
    if (!app || !app->get_window(kMainWindow)) return;
    app->emit(event, nullptr);
    app::trace_shortcut_emitted(*app, event);
  };
}

// Unlike the capture rows, PrintScreen emits without needing a main window.
platform::ShortcutHandler emit_printscreen_pressed(std::weak_ptr<shell::App> weak) {
  return [weak](KeyState state) {
    if (state != KeyState::Pressed) return;
    if (auto app = weak.lock()) app->emit("printscreen-pressed", nullptr);
  };
}

// Returns success without a second registration when PrintScreen is already registered, so
// enabling twice registers it once.
Status register_printscreen_shortcut(const shell::AppPtr& app) {
  std::weak_ptr<shell::App> weak = app;
  return flatten(on_main<Status>(app, [&](ShortcutService& service) -> Status {
    if (service.is_registered(kPrintScreen)) return {};
    auto s = service.register_shortcut(kPrintScreen, emit_printscreen_pressed(weak));
    if (!s.ok()) return Err{"Failed to register PrintScreen shortcut: " + s.error()};
    return {};
  }));
}

}  // namespace

bool printscreen_enabled() { return g_printscreen_enabled.load(); }

std::vector<std::string> update_shortcuts(const shell::AppPtr& app, const HotkeyConfig& config) {
  // The clear-all below has its result ignored. If the service is absent, each row that parses
  // reports that error instead.
  std::vector<std::string> entries;
  (void)on_main<Status>(app, [](ShortcutService& service) { return service.unregister_all(); });
  std::weak_ptr<shell::App> weak = app;
  for (size_t i = 0; i < kShortcutRows.size(); ++i) {
    const auto& row = kShortcutRows[i];
    const std::string& text = config.accelerators[i];
    if (text.empty()) continue;
    auto entry = [&](const std::string& error) {
      entries.push_back(std::string(row.label) + " (" + text + "): " + error);
    };
    auto shortcut = parse_accelerator(text);
    // The entry repeats the whole text and not the parser's own error text.
    if (!shortcut.ok()) {
      entry("Invalid hotkey format: " + text);
      continue;
    }
    // The handler gets its own copy of the event name and the weak pointer, because it outlives
    // this call.
    auto registered = flatten(on_main<Status>(app, [&](ShortcutService& service) {
      return service.register_shortcut(*shortcut, emit_hotkey_to_main(weak, std::string(row.event)));
    }));
    if (!registered.ok()) {
      entry(registered.error());
      continue;
    }
    // Uses %.*s with the size because a string_view's data need not end in a NUL.
    std::printf("Registered shortcut: %s -> %.*s\n", text.c_str(), static_cast<int>(row.event.size()),
                row.event.data());
    std::fflush(stdout);
  }
  // Needed on every update because the clear-all above also removed PrintScreen.
  if (printscreen_enabled()) {
    if (auto s = register_printscreen_shortcut(app); !s.ok()) entries.push_back("PrintScreen: " + s.error());
  }
  return entries;
}

Status set_printscreen_enabled(const shell::AppPtr& app, bool enabled) {
  // Stored first, so a failed registration leaves the flag on and the next update_shortcuts tries
  // again.
  g_printscreen_enabled.store(enabled);
  if (enabled) {
    auto s = register_printscreen_shortcut(app);
    if (!s.ok()) std::fprintf(stderr, "[PrintScreen] Registration failed: %s\n", s.error().c_str());
    return s;
  }
  // Removing a PrintScreen that is not registered succeeds without unregistering or printing
  // anything.
  auto s = flatten(on_main<Status>(app, [](ShortcutService& service) -> Status {
    if (!service.is_registered(kPrintScreen)) return {};
    auto r = service.unregister(kPrintScreen);
    if (!r.ok()) return Err{"Failed to unregister PrintScreen shortcut: " + r.error()};
    return {};
  }));
  if (!s.ok()) std::fprintf(stderr, "[PrintScreen] Unregistration failed: %s\n", s.error().c_str());
  return s;
}

void update_shortcuts_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(config, args.get<HotkeyConfig>("config"));
  request.responder.resolve(Json(update_shortcuts(request.app, config)));
}

void set_printscreen_enabled_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(enabled, args.get<bool>("enabled"));
  auto s = set_printscreen_enabled(request.app, enabled);
  // A failed registration is answered as such: the page must not take the
  // key for working.
  if (!s.ok()) return command::answer_text_error(request, s.error());
  command::answer_null(request);
}

void reset_shortcut_state_for_tests() { g_printscreen_enabled.store(false); }

}  // namespace qv::shortcuts
