/*
 * Keeps the process's secret store behind a mutex; each reader gets its own shared_ptr, which
 * keeps that store alive after a replacement.
 */
#include <mutex>

#include "platform/secret_store.h"

namespace qv::platform {
namespace {
std::mutex g_mutex;
std::shared_ptr<SecretStore> g_store;
}  // namespace

std::shared_ptr<SecretStore> secret_store() {
  std::lock_guard lock(g_mutex);
  return g_store;
}

void set_secret_store(std::shared_ptr<SecretStore> store) {
  std::lock_guard lock(g_mutex);
  g_store = std::move(store);
}

}  // namespace qv::platform
