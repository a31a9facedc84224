#pragma once
#include <memory>

#include "platform/secret_store.h"

namespace qv::platform {

// The Secret Service of the session bus through libsecret, items of the schema
// "app.quorvane.Secret" in the default collection. Connects on first use, so
// a session without the service still starts; each call then fails with
// kNoSecretStore.
std::shared_ptr<SecretStore> make_libsecret_store();

}  // namespace qv::platform
