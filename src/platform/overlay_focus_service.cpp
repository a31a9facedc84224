/*
 * Holds the process-wide overlay focus service in a static shared pointer behind a mutex. The
 * getter returns a copy, so replacing the service never frees one a caller still holds.
 */
#include <mutex>

#include "platform/overlay_focus.h"

namespace qv::platform {
namespace {

std::mutex& service_mutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<OverlayFocusService>& service_slot() {
  static std::shared_ptr<OverlayFocusService> s;
  return s;
}

}  // namespace

std::shared_ptr<OverlayFocusService> overlay_focus_service() {
  std::lock_guard lock(service_mutex());
  return service_slot();
}

void set_overlay_focus_service(std::shared_ptr<OverlayFocusService> service) {
  std::lock_guard lock(service_mutex());
  service_slot() = std::move(service);
}

}  // namespace qv::platform
