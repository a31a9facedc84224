#pragma once
// Shutdown. Leaving while a clipboard helper or a capture worker still runs
// would lose what it holds, so an exit is held until the helpers are reaped and
// the worker registry has drained; a single background task checks again each
// second and lets the exit through then.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/state/pin_state.h"
#include "base/clock.h"
#include "base/result.h"
#include "shell/app.h"
#include "shell/events.h"

namespace qv::app {

// What the capture-worker registry reports when the exit path asks.
enum class RegistryState { Drained, Busy, Poisoned };

// The services the exit path waits for. The defaults are the process's own.
struct ExitServices {
  std::function<bool()> reap_clipboard_helpers;
  // Sets the registry closing (no new workers) and sweeps it once.
  std::function<RegistryState()> close_capture_registry;
  // One sweep of the registry (joins finished workers).
  std::function<RegistryState()> sweep_capture_registry;
  static ExitServices process_defaults();
};

// The registry side of the exit, provided by the capture-worker registry.
RegistryState close_capture_registry_state();
RegistryState sweep_capture_registry_state();
// true when the registry is closed and holds no live worker.
bool close_capture_registry();

class ExitController {
 public:
  ExitController(ExitServices services, Clock& clock);

  void on_run_event(shell::App& app, const shell::RunEvent& event);
  // The body of the exit-wait task (runs on the blocking pool).
  void wait_then_exit(shell::App& app, int32_t code);
  bool wait_started() const { return wait_started_.load(); }

 private:
  // A poisoned registry never drains; it is not waited for (traced once).
  bool registry_allows_exit(RegistryState state);

  ExitServices services_;
  Clock& clock_;
  std::atomic<bool> wait_started_{false};
  std::atomic<bool> poison_traced_{false};
};

// The process-wide controller used by the run-event callback.
ExitController& exit_controller();
void on_run_event(shell::App& app, const shell::RunEvent& event);

// Posts an exit request; when the loop no longer takes one, ends the process
// with the code directly.
void exit_app(shell::App& app, int32_t code);
Status post_exit_request(shell::App& app, int32_t code);

// Empties the pin registry and closes the pin windows, oldest first.
Status close_all_pin_windows(shell::App& app, PinState& pins);

}  // namespace qv::app
