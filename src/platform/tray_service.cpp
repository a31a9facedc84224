/*
 * Holds the process's tray service behind a mutex; each caller gets its own shared_ptr, which
 * outlives a later replacement.
 */
#include <mutex>

#include "platform/tray.h"

namespace qv::platform {
namespace {
std::mutex g_mutex;
std::shared_ptr<TrayService> g_service;
}  // namespace

std::shared_ptr<TrayService> tray_service() {
  std::lock_guard lock(g_mutex);
  return g_service;
}

void set_tray_service(std::shared_ptr<TrayService> service) {
  std::lock_guard lock(g_mutex);
  g_service = std::move(service);
}

}  // namespace qv::platform
