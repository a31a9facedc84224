/*
 * Assembles the application on a shell builder. register_managed_states hands the builder its
 * shared state objects. connect_capture_cleanup and connect_clipboard_transfer fill in the
 * process-wide clean-up context with trace sinks, overlay clean-up and the recorders' stop hooks.
 * setup_app, the window-event forwarder and the command dispatcher are then chained onto the
 * builder. assemble runs these steps in that order.
 */
#include "app/app_setup.h"

#include "app/clipboard_services.h"
#include "app/dispatcher.h"
#include "app/main_window.h"
#include "app/startup_config.h"
#include "app/state/close_to_tray_state.h"
#include "app/state/pin_state.h"
#include "app/state/translation_popup_state.h"
#include "app/window_events.h"
#include "app/support_trace.h"
#include "capture/cleanup/cleanup_context.h"
#include "capture/session/capture_coordinator.h"
#include "capture/worker/registry_worker_ledger.h"
#include "overlay/cleanup_hook.h"
#include "overlay/overlay_context.h"
#include "platform/paths.h"
#include "recording/gif/gif_state.h"
#include "recording/scroll_state.h"
#include "tray/main_tray.h"

namespace qv::app {

shell::AppConfig app_config() {
  shell::AppConfig config;
  config.windows.push_back(main_window_options());
  return config;
}

void register_managed_states(shell::Builder& builder) {
  builder.manage(std::make_shared<recording::GifRecorderInner>());
  builder.manage(std::make_shared<recording::ScrollCaptureInner>());
  builder.manage(std::make_shared<PinState>());
  builder.manage(std::make_shared<TranslationPopupState>());
  // The coordinator gets its own new ledger object.
  builder.manage(std::make_shared<capture::CaptureCoordinator>(std::make_shared<capture::RegistryWorkerLedger>()));
  builder.manage(std::make_shared<CloseToTrayState>());
}

Status setup_app(shell::App& app) {
  // The pages may read files only below the private temporary folder (large
  // scrolling-capture results are handed over there).
  if (auto temp = platform::private_temp_dir(); temp.ok()) app.allow_asset_dir(*temp);
  // A tray failure ends setup here and becomes the setup result.
  if (auto s = tray::create_main_tray(app); !s.ok()) return s;
  (void)read_start_minimized();
  return {};
}

// What ending a capture session reaches of the core: the support trace, the
// overlays, the recorders' clean-up stops.
void connect_capture_cleanup() {
  // The context is process-wide, so these assignments apply to every later capture clean-up.
  auto& ctx = capture::process_cleanup_context();
  ctx.overlays = overlay::make_overlay_cleanup();
  ctx.trace = [](std::string_view event, const std::string& detail) { (void)append_support_trace_event(event, detail); };
  overlay::set_overlay_trace_sink(
      [](const std::string& event, const std::string& detail) { (void)append_support_trace_event(event, detail); });
  // nullopt means the app manages no GifRecorderInner. The scroll hook below follows the same
  // pattern.
  ctx.stop_gif_recorder = [](shell::App& app) -> std::optional<bool> {
    auto recorder = app.state<recording::GifRecorderInner>();
    if (!recorder) return std::nullopt;
    return recording::stop_gif_recorder_for_cleanup(*recorder, *capture::capture_worker_registry());
  };
  ctx.stop_scroll_capture = [](shell::App& app) -> std::optional<bool> {
    auto scroll = app.state<recording::ScrollCaptureInner>();
    if (!scroll) return std::nullopt;
    return recording::stop_scroll_capture_for_cleanup(*scroll, *capture::capture_worker_registry());
  };
}

void assemble(shell::Builder& builder) {
  register_managed_states(builder);
  connect_capture_cleanup();
  connect_clipboard_transfer();
  // setup_app is registered here, so it runs as the builder's setup step and is not called
  // directly.
  builder.setup(setup_app)
      .on_window_event([](shell::App& app, const std::string& label, const shell::WindowEvent& event) {
        on_window_event(app, label, event);
      })
      .invoke_handler([](shell::Request& request) { return invoke_handler(request); });
}

}  // namespace qv::app
