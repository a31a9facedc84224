/*
 * Keeps one process-wide UploadServices pointer behind a mutex for set and lookup. A lookup
 * prefers the services that the given app manages as state. Also turns the system clock into whole
 * Unix seconds.
 */
#include "upload/upload_services.h"

#include <chrono>
#include <mutex>

namespace qv::upload {
namespace {

std::mutex& services_lock() {
  static std::mutex m;
  return m;
}

std::shared_ptr<UploadServices>& process_services() {
  static std::shared_ptr<UploadServices> services;
  return services;
}

}  // namespace

void set_upload_services(std::shared_ptr<UploadServices> services) {
  std::lock_guard lock(services_lock());
  process_services() = std::move(services);
}

std::shared_ptr<UploadServices> upload_services(const shell::App* app) {
  // The app's own state is checked first, without taking the process lock.
  if (app)
    if (auto managed = app->state<UploadServices>()) return managed;
  std::lock_guard lock(services_lock());
  return process_services();
}

uint64_t system_unix_seconds() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A clock set before 1970 gives a negative count, which is clamped to 0.
  return seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
}

}  // namespace qv::upload
