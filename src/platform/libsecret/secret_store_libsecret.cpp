/*
 * Stores each secret as a text item in the Secret Service, found by a single "account" attribute
 * of a fixed schema. Every call gets the shared service connection, builds the attribute table,
 * runs the synchronous libsecret call and then releases what it took. Errors that show the service
 * is absent are reported under kNoSecretStore; other errors come with a text naming the step that
 * failed.
 */
#include "platform/libsecret/secret_store_libsecret.h"

#include <libsecret/secret.h>

#include <string_view>

namespace qv::platform {
namespace {

const SecretSchema* schema() {
  // Built once, on first use, as a function-local static. The remaining attribute entries stay
  // zeroed, which ends the attribute list.
  static const SecretSchema s = [] {
    SecretSchema out{};
    out.name = "app.quorvane.Secret";
    out.flags = SECRET_SCHEMA_NONE;
    out.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return out;
  }();
  return &s;
}

struct GErrorHolder {
  GError* error = nullptr;
  ~GErrorHolder() { g_clear_error(&error); }
  // Falls back to "unknown error" when there is no error or no message.
  std::string text() const { return error && error->message ? error->message : "unknown error"; }
  // The bus has no owner for the service's name, or there is no bus at all.
  bool service_missing() const {
    // Any I/O error counts as a missing service, as does a D-Bus error saying the name is unknown
    // or has no owner. Other D-Bus errors are reported as ordinary failures of the step.
    return error && ((error->domain == G_DBUS_ERROR && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN ||
                                                        error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER)) ||
                     error->domain == G_IO_ERROR);
  }
};

Err<std::string> unreachable(const GErrorHolder& e) { return Err{std::string(kNoSecretStore) + ": " + e.text()}; }

Err<std::string> failure(std::string_view what, const GErrorHolder& e) {
  if (e.service_missing()) return unreachable(e);
  return Err{std::string(what) + ": " + e.text()};
}

// The attribute table that names one account.
struct Attributes {
  // The table neither copies nor frees its keys and values, so the account string must outlive it;
  // each method keeps the caller's string alive for the whole call.
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  explicit Attributes(const std::string& account) {
    g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  }
  ~Attributes() { g_hash_table_unref(table); }
};

class LibsecretStore : public SecretStore {
 public:
  Status save(const std::string& account, const std::string& label, const std::string& secret) override {
    GErrorHolder e;
    SecretService* service = connect(e);
    if (!service) return unreachable(e);
    Attributes attributes(account);
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    const gboolean stored = secret_service_store_sync(service, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                                      label.c_str(), value, nullptr, &e.error);
    secret_value_unref(value);
    g_object_unref(service);
    // The value and service references are dropped before the result is checked, so they are
    // released on both the success and the failure path.
    if (!stored) return failure("Failed to store the secret", e);
    return {};
  }

  Result<std::optional<std::string>> read(const std::string& account) override {
    GErrorHolder e;
    SecretService* service = connect(e);
    if (!service) return unreachable(e);
    Attributes attributes(account);
    SecretValue* value = secret_service_lookup_sync(service, schema(), attributes.table, nullptr, &e.error);
    g_object_unref(service);
    // The error is checked before the value. A lookup that finds nothing returns no value and no
    // error, which becomes an empty optional.
    if (e.error) return failure("Failed to read the secret", e);
    if (!value) return std::optional<std::string>{};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The secret is copied by its length, so bytes after an embedded zero are kept; the copy is
    // made before the value is released.
    std::optional<std::string> out(std::string(bytes, length));
    secret_value_unref(value);
    return out;
  }

  Status remove(const std::string& account) override {
    GErrorHolder e;
    SecretService* service = connect(e);
    if (!service) return unreachable(e);
    Attributes attributes(account);
    // FALSE without an error only means that nothing was stored.
    secret_service_clear_sync(service, schema(), attributes.table, nullptr, &e.error);
    g_object_unref(service);
    if (e.error) return failure("Failed to remove the secret", e);
    return {};
  }

 private:
  // The shared connection, opened (with its transfer session) on first use.
  static SecretService* connect(GErrorHolder& e) {
    // Opening the transfer session is part of this step. Any failure here, whatever its error, is
    // reported by the callers as the service being unreachable.
    return secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &e.error);
  }
};

}  // namespace

std::shared_ptr<SecretStore> make_libsecret_store() { return std::make_shared<LibsecretStore>(); }

}  // namespace qv::platform
