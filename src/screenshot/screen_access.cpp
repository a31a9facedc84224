/*
 * Hands out a ScreenService. The application's managed one is used when present. Otherwise a
 * process-wide one is opened lazily by the registered opener and cached, with a mutex guarding the
 * opener and the cached service.
 */
#include "screenshot/screen_access.h"

#include <mutex>

namespace qv::screenshot {
namespace {

struct DisplayScreen {
  std::mutex mutex;
  ScreenOpener opener;
  std::shared_ptr<platform::ScreenService> opened;
};

// A function-local static, so it is built on first use.
DisplayScreen& display_screen() {
  static DisplayScreen d;
  return d;
}

}  // namespace

void set_display_screen_opener(ScreenOpener opener) {
  auto& d = display_screen();
  std::lock_guard lock(d.mutex);
  d.opener = std::move(opener);
  // Dropping the cached service makes the next request without a managed service open one through
  // the new opener.
  d.opened.reset();
}

Result<std::shared_ptr<platform::ScreenService>> screen_service(const shell::App* app) {
  if (app)
    if (auto managed = app->state<platform::ScreenService>()) return managed;
  auto& d = display_screen();
  std::lock_guard lock(d.mutex);
  // Only successful opens are cached; a failed open is tried again on the next call.
  if (d.opened) return d.opened;
  if (!d.opener) return Err_text("No screen service in this build");
  auto screen = d.opener();
  if (!screen.ok()) return Err{screen.error()};
  d.opened = *screen;
  return d.opened;
}

}  // namespace qv::screenshot
