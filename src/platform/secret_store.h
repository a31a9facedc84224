#pragma once
// The user's protected credential storage. On Linux it is the Secret Service
// (GNOME Keyring, KWallet and the like) reached through libsecret; the fake
// backend keeps secrets in memory and can play an absent service. Every call
// may block on D-Bus, so callers run it on the blocking pool.
//
// A secret is named by an account text inside our own schema; values travel
// only between the page, this interface and the service: never log them.

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"

namespace qv::platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Stores or replaces the secret of account. label is what keyring managers
  // show the user for it.
  virtual Status save(const std::string& account, const std::string& label, const std::string& secret) = 0;
  // The stored secret, or nullopt when the account holds none.
  virtual Result<std::optional<std::string>> read(const std::string& account) = 0;
  // Removes the secret; an account that holds none is not an error.
  virtual Status remove(const std::string& account) = 0;
};

// The process's secret store, chosen where the application is wired (or by a
// test). nullptr means none: callers answer kNoSecretStore.
std::shared_ptr<SecretStore> secret_store();
void set_secret_store(std::shared_ptr<SecretStore> store);

// The error prefix when no Secret Service can be reached; the secret is then
// not stored anywhere.
inline constexpr const char* kNoSecretStore = "No Secret Service is available";

}  // namespace qv::platform
