#include "app/main_window.h"

#include "app/identity.h"
#include "app/startup_config.h"
#include "app/state/close_to_tray_state.h"
#include "command/command.h"

namespace qv::app {

shell::WindowOptions main_window_options() {
  shell::WindowOptions o;
  o.label = kMainWindowLabel;
  o.title = kProductName;
  o.url = "index.html";
  o.size = {1200, 800};
  o.min_size = shell::LogicalSize{800, 600};
  o.center = true;
  o.visible = false;
  o.file_drop = false;
  // Painted on the CPU: without a GPU the compositor renders through software
  // GL, and redrawing the whole window for every frame of a small animation
  // (the OCR button's spinner) took more CPU than the recognition it shows.
  o.accelerated = false;
  return o;
}

Status hide_main_window(shell::Window& main) { return main.hide(); }

Status show_main_window(shell::App& app) {
  auto main = app.get_window(kMainWindowLabel);
  if (!main) return Err{std::string(kMainWindowNotFound)};
  (void)main->unminimize();
  if (auto s = main->show(); !s.ok()) return s;
  return main->set_focus();
}

void reveal_main_window(shell::App& app) {
  auto main = app.get_window(kMainWindowLabel);
  if (!main) return;
  (void)main->show();
  (void)main->unminimize();
  (void)main->set_focus();
}

namespace {

void answer_status(shell::Request& request, const Status& status) {
  if (status.ok()) {
    request.responder.resolve(nullptr);
  } else {
    request.responder.reject(Json(status.error()));
  }
}

}  // namespace

void hide_window_arm(shell::Request& request) {
  auto main = request.app->get_window(kMainWindowLabel);
  if (!main) return answer_status(request, Err{std::string(kMainWindowNotFound)});
  if (auto s = main->hide(); !s.ok()) return answer_status(request, s);
  // Some desktops keep a hidden window mapped; minimise it then.
  auto visible = main->is_visible();
  if (!visible.ok() || *visible) (void)main->minimize();
  answer_status(request, {});
}

void show_window_arm(shell::Request& request) { answer_status(request, show_main_window(*request.app)); }

void mark_main_window_ready_arm(shell::Request& request) {
  if (read_start_minimized()) return answer_status(request, {});
  answer_status(request, show_main_window(*request.app));
}

void hide_to_tray_arm(shell::Request& request) {
  auto main = request.app->get_window(kMainWindowLabel);
  if (!main) return answer_status(request, Err{std::string(kMainWindowNotFound)});
  answer_status(request, hide_main_window(*main));
}

void set_close_to_tray_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(value, args.get<bool>("value"));
  if (auto state = request.app->state<CloseToTrayState>()) state->value.store(value);
  request.responder.resolve(nullptr);
}

}  // namespace qv::app
