/*
 * Keeps secrets in a map keyed by account, guarded by one mutex. Each operation checks the
 * availability switch first, so a switched-off store fails every call with the kNoSecretStore
 * prefix and neither changes nor reveals what it holds.
 */
#include "platform/fake/secret_store_fake.h"

namespace qv::platform {
namespace {
// Starts with kNoSecretStore, the same prefix the libsecret backend gives when the service is
// unreachable, so callers can test one prefix for both.
Err<std::string> unavailable() { return Err{std::string(kNoSecretStore) + ": the fake service is switched off"}; }
}  // namespace

Status FakeSecretStore::save(const std::string& account, const std::string& label, const std::string& secret) {
  std::lock_guard lock(mutex_);
  if (!available_) return unavailable();
  // Saving an existing account overwrites its label and secret, so there is at most one item per
  // account.
  items_[account] = {label, secret};
  return {};
}

Result<std::optional<std::string>> FakeSecretStore::read(const std::string& account) {
  std::lock_guard lock(mutex_);
  if (!available_) return unavailable();
  auto it = items_.find(account);
  // An unknown account is a success with no value, not an error.
  if (it == items_.end()) return std::optional<std::string>{};
  return std::optional<std::string>(it->second.second);
}

Status FakeSecretStore::remove(const std::string& account) {
  std::lock_guard lock(mutex_);
  if (!available_) return unavailable();
  // Removing an absent account is not an error.
  items_.erase(account);
  return {};
}

void FakeSecretStore::set_available(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}

std::map<std::string, std::pair<std::string, std::string>> FakeSecretStore::contents() const {
  std::lock_guard lock(mutex_);
  return items_;
}

}  // namespace qv::platform
