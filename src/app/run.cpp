// The application mode: payload sweep, plugins, managed state, handlers, the
// application context on an 8 MiB thread, the build and the event loop.
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "app/app_setup.h"
#include "app/clipboard_services.h"
#include "app/payload_sweep.h"
#include "app/program_entry.h"
#include "app/run_events.h"
#include "app/support_trace.h"
#include "app/window_events.h"
#include "capture/cleanup/cleanup_context.h"
#include "capture/cleanup/window_destroyed.h"
#include "platform/focus.h"
#include "platform/libsecret/secret_store_libsecret.h"
#include "platform/overlay_focus.h"
#include "platform/paths.h"
#include "platform/x11/screen_x11.h"
#include "platform/x11/shortcuts_x11.h"
#include "platform/x11/tray_indicator.h"
#include "plugins/gtk/gtk_plugins.h"
#include "plugins/plugins.h"
#include "screenshot/screen_access.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_backend.h"
#include "overlay/overlay_windows.h"
#include "app/upload_wiring.h"
#include "net/http_client.h"
#include "translation/translation_commands.h"
#include "app/identity.h"
#include "shell/gtk/web_context.h"
#include "updater/release_config.h"

namespace qv::app {
namespace {

constexpr size_t kContextStack = 8u * 1024 * 1024;

struct ContextJob {
  std::optional<shell::AppConfig> config;
  std::string failure;
};

void* make_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->config = app_config();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

// The application context is made on its own thread with a large stack and
// joined before the build.
shell::AppConfig create_context() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  if (pthread_create(&thread, &attr, make_context, &job) != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.config) {
    std::fprintf(stderr, "the generated application context failed during creation: %s\n", job.failure.c_str());
    std::exit(101);
  }
  return std::move(*job.config);
}

}  // namespace

void run(int argc, char** argv) {
  // Made here, before the web view puts its data below it, so that the folder
  // is private from its first moment.
  if (auto data = platform::app_local_data_dir(); data.ok()) (void)platform::create_dirs_0700(*data);
  sweep_stale_clipboard_payloads();

  shell::Builder builder(shell::make_gtk_backend(argc, argv));
  builder.plugin(plugins::single_instance(on_second_instance))
      .plugin(plugins::opener())
      .plugin(plugins::autostart())
      .plugin(plugins::notification())
      .plugin(plugins::dialog())
      .plugin(plugins::clipboard_manager())
      .plugin(updater::updater_plugin(updater::release_config(shell::gtk::automation_requested(), kVersion)))
      .plugin(plugins::app_info())
      .plugin(plugins::window_ops());
  platform::set_tray_service(platform::make_x11_tray_service());
  platform::set_secret_store(platform::make_libsecret_store());
  platform::set_shortcut_service(platform::make_x11_shortcut_service());
  capture::process_cleanup_context().focus = platform::make_x11_focus_service();
  screenshot::set_display_screen_opener([] { return platform::make_x11_screen(); });
  platform::set_overlay_focus_service(platform::make_gdk_overlay_focus_service());
  set_window_destroyed_cleanup(capture::cleanup_after_window_destroyed);
  builder.on_trace([](const std::string& event, const std::string& detail) {
    (void)append_support_trace_event(event, detail);
  });
  upload::set_upload_services(process_upload_services());
  translation::set_translation_services(std::make_shared<translation::TranslationContext>(
      translation::TranslationContext{net::curl_transport(), translation::TranslationConfig::from_environment()}));
  assemble(builder);
  use_clipboard_helper_spares();
  if (shell::gtk::automation_requested()) apply_automation_clipboard_refusals();

  shell::AppConfig config = create_context();
  auto app = builder.build(config);
  if (!app.ok() && std::string_view(app.error()).starts_with(shell::kCannotOpenDisplay)) {
    // Nothing to show and nothing to crash about: a plain message and code 1.
    std::fprintf(stderr, "quorvane: %s\n", app.error().c_str());
    std::exit(1);
  }
  if (!app.ok()) {
    std::fprintf(stderr, "error while building the application: %s\n", app.error().c_str());
    std::abort();
  }
  // A region capture should show its frozen screen at once: the overlay
  // pages are loaded ahead, once start-up is over.
  shell::gtk::GtkApp::of(**app).keep_windows_warm(overlay::overlay_window_options("", 0, 0, 1920, 1080),
                                                  std::chrono::seconds(3));
  start_clipboard_helper_spare();
  int code = builder.run([](shell::App& a, const shell::RunEvent& event) { on_run_event(a, event); });
  platform::end_x11_tray_main_calls();
  platform::set_tray_service(nullptr);
  platform::set_shortcut_service(nullptr);
  std::exit(code);
}

}  // namespace qv::app
