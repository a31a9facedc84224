/*
 * Handlers for the synchronous screen commands. Each one resolves the screen service for the
 * request's application, runs a monitor query and either resolves the request with JSON or rejects
 * it with the error text. The permission, Wayland and settings commands answer fixed values
 * without touching the screen service.
 */
#include "screenshot/monitor_commands.h"

#include "screenshot/monitors.h"
#include "screenshot/screen_access.h"

namespace qv::screenshot {
namespace {

// Builds a JSON array of the monitors in the order the query returned them.
Json to_json(const std::vector<MonitorInfo>& list) {
  Json out = Json::array();
  for (const auto& m : list) out.push_back(screenshot::to_json(m));
  return out;
}

// Rejects with the screen service's error before list is called, so a query never runs without a
// service; a query's own error is rejected the same way.
template <class Fn>
void answer_monitors(shell::Request& request, Fn list) {
  auto screen = screen_service(request.app.get());
  if (!screen.ok()) return request.responder.reject(Json(screen.error()));
  auto monitors = list(**screen);
  if (!monitors.ok()) return request.responder.reject(Json(monitors.error()));
  request.responder.resolve(to_json(*monitors));
}

}  // namespace

void get_monitors_arm(shell::Request& request) {
  answer_monitors(request, [](platform::ScreenService& s) { return get_monitors(s); });
}

void get_monitors_with_dpi_arm(shell::Request& request) {
  answer_monitors(request, [](platform::ScreenService& s) { return list_monitors_with_dpi(s); });
}

// Returns a Result rather than answering a request, so the same lookup can be used without a
// shell::Request.
Result<Json> cursor_monitor(const shell::App* app) {
  auto screen = screen_service(app);
  if (!screen.ok()) return Err{screen.error()};
  auto monitor = monitor_under_cursor(**screen);
  if (!monitor.ok()) return Err{monitor.error()};
  return to_json(*monitor);
}

void get_cursor_monitor_arm(shell::Request& request) {
  auto monitor = cursor_monitor(request.app.get());
  if (!monitor.ok()) return request.responder.reject(Json(monitor.error()));
  request.responder.resolve(*monitor);
}

// These three answer at once and need no screen service, so they cannot fail.
void permission_granted_arm(shell::Request& request) { request.responder.resolve(true); }
void check_wayland_arm(shell::Request& request) { request.responder.resolve(nullptr); }
void open_settings_arm(shell::Request& request) { request.responder.resolve(nullptr); }

}  // namespace qv::screenshot
