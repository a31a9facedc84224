/*
 * Holds the exit until clipboard helpers are reaped and the worker registry is drained or
 * poisoned. An ExitRequested event checks both once. If either is pending, it prevents the exit
 * and starts one blocking task that rechecks each second, then posts the exit again. The final
 * Exit event reaps and closes once more, stops recordings and closes pin windows.
 */
#include "app/run_events.h"

#include "app/neighbours.h"
#include "recording/gif/gif_state.h"
#include "recording/scroll_state.h"
#include "app/support_trace.h"

namespace qv::app {

ExitServices ExitServices::process_defaults() {
  return ExitServices{[] { return qv::app::reap_clipboard_helpers(); }, [] { return close_capture_registry_state(); },
                      [] { return sweep_capture_registry_state(); }};
}

bool close_capture_registry() { return close_capture_registry_state() == RegistryState::Drained; }

ExitController::ExitController(ExitServices services, Clock& clock) : services_(std::move(services)), clock_(clock) {}

// Only Busy holds the exit; Poisoned lets it through and is traced on its first occurrence only.
bool ExitController::registry_allows_exit(RegistryState state) {
  if (state == RegistryState::Drained) return true;
  if (state == RegistryState::Poisoned) {
    if (!poison_traced_.exchange(true))
      (void)append_support_trace_event("app.exit.registry_poisoned", "result=not_waiting");
    return true;
  }
  return false;
}

void ExitController::on_run_event(shell::App& app, const shell::RunEvent& event) {
  using Kind = shell::RunEvent::Kind;
  if (event.kind == Kind::ExitRequested) {
    // A restart is not held: helpers and registry each get one pass, and their results are
    // ignored.
    if (event.code && *event.code == shell::kRestartExitCode) {
      (void)services_.reap_clipboard_helpers();
      (void)services_.close_capture_registry();
      return;
    }
    const bool reaped = services_.reap_clipboard_helpers();
    const bool closed = registry_allows_exit(services_.close_capture_registry());
    if (reaped && closed) return;
    if (event.prevent_exit) event.prevent_exit();
    // Only the first held request starts the wait task, and its code is the one used; later
    // requests are prevented and rely on that task.
    if (!wait_started_.exchange(true)) {
      auto handle = app.handle();
      const int32_t code = event.code.value_or(0);
      app.runtime().spawn_blocking([this, handle, code] { wait_then_exit(*handle, code); });
    }
    return;
  }
  if (event.kind == Kind::Exit) {
    (void)services_.reap_clipboard_helpers();
    (void)services_.close_capture_registry();
    auto& registry = *capture::capture_worker_registry();
    if (auto gif = app.state<recording::GifRecorderInner>()) (void)recording::stop_gif_recorder_for_cleanup(*gif, registry);
    if (auto scroll = app.state<recording::ScrollCaptureInner>())
      (void)recording::stop_scroll_capture_for_cleanup(*scroll, registry);
    if (auto pins = app.state<PinState>()) (void)close_all_pin_windows(app, *pins);
  }
}

void ExitController::wait_then_exit(shell::App& app, int32_t code) {
  for (;;) {
    // It sleeps before checking and repeats the sweep rather than the close, since the registry is
    // already closing.
    clock_.sleep_for(std::chrono::seconds(1));
    const bool reaped = services_.reap_clipboard_helpers();
    const bool drained = registry_allows_exit(services_.sweep_capture_registry());
    if (reaped && drained) break;
  }
  exit_app(app, code);
}

ExitController& exit_controller() {
  static ExitController controller(ExitServices::process_defaults(), system_clock());
  return controller;
}

void on_run_event(shell::App& app, const shell::RunEvent& event) { exit_controller().on_run_event(app, event); }

Status post_exit_request(shell::App& app, int32_t code) { return app.request_exit(code); }

void exit_app(shell::App& app, int32_t code) {
  // If the loop no longer takes the request, exit_now ends with the same code.
  if (!post_exit_request(app, code).ok()) app.exit_now(code);
}

Status close_all_pin_windows(shell::App& app, PinState& pins) {
  std::vector<std::string> labels;
  {
    auto guard = pins.mutex.lock();
    if (guard.was_poisoned()) return Err{std::string("poisoned lock: another task failed inside")};
    // Windows are closed after the lock is released, so the lock is not held while they close.
    labels = std::move(pins.order);
    pins.order.clear();
    pins.pins.clear();
  }
  for (const auto& label : labels) {
    if (auto window = app.get_window(label)) (void)window->close();
  }
  return {};
}

}  // namespace qv::app
