#pragma once
#include <map>
#include <mutex>

#include "platform/secret_store.h"

namespace qv::platform {

// In-memory secrets. With available false every call fails as an absent
// Secret Service does, and nothing is kept.
class FakeSecretStore : public SecretStore {
 public:
  Status save(const std::string& account, const std::string& label, const std::string& secret) override;
  Result<std::optional<std::string>> read(const std::string& account) override;
  Status remove(const std::string& account) override;

  void set_available(bool available);
  // What a keyring manager would list: account -> {label, secret}.
  std::map<std::string, std::pair<std::string, std::string>> contents() const;

 private:
  mutable std::mutex mutex_;
  bool available_ = true;
  std::map<std::string, std::pair<std::string, std::string>> items_;
};

}  // namespace qv::platform
