#include "screenshot/screen_access.h"

#include <mutex>

#ifdef QV_HAVE_X11_SCREEN
#include "platform/x11/screen_x11.h"
#endif

namespace qv::screenshot {
namespace {

Result<std::shared_ptr<platform::ScreenService>> open_display_screen() {
#ifdef QV_HAVE_X11_SCREEN
  return platform::make_x11_screen();
#else
  return Err_text("No screen service in this build");
#endif
}

}  // namespace

Result<std::shared_ptr<platform::ScreenService>> screen_service(const shell::App* app) {
  if (app)
    if (auto managed = app->state<platform::ScreenService>()) return managed;
  static std::mutex mutex;
  static std::shared_ptr<platform::ScreenService> opened;
  std::lock_guard lock(mutex);
  if (opened) return opened;
  auto screen = open_display_screen();
  if (!screen.ok()) return Err{screen.error()};
  opened = *screen;
  return opened;
}

}  // namespace qv::screenshot
