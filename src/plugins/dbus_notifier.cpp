// Desktop notifications over org.freedesktop.Notifications.
#include <mutex>
#include <optional>

#include "plugins/gio_util.h"
#include "plugins/plugins.h"

namespace qv::plugins {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// In milliseconds; used for both the Notify and GetCapabilities calls.
constexpr int kTimeoutMs = 5000;

// Sends each notification synchronously, taking a new session-bus reference for every call;
// whether the server reads markup is cached behind a mutex after its first successful answer.
class DbusNotifier final : public Notifier {
 public:
  Status notify(const std::string& title, const std::string& body) override {
    auto bus = session_bus();
    if (!bus.ok()) return Err{"Notification service unavailable: " + bus.error()};
    // The title and the body are both made valid UTF-8, since D-Bus strings must be.
    std::string text = valid_utf8(body);
    // Servers that speak markup would otherwise read "<" and "&" in file
    // names as tags.
    if (body_markup(*bus)) {
      // GLib allocates the escaped copy, so it is copied into text and then freed.
      gchar* escaped = g_markup_escape_text(text.c_str(), -1);
      text = escaped;
      g_free(escaped);
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("app.quorvane"));
    GError* error = nullptr;
    // Notify arguments in order: application name, replaces-id 0 so a new notification is made, an
    // empty icon, summary, body, no actions, the hints, and expire timeout -1 for the server's
    // default.
    GVariant* reply = g_dbus_connection_call_sync(
        *bus, kService, kPath, kService, "Notify",
        g_variant_new("(susss@asa{sv}i)", "Quorvane", 0u, "", valid_utf8(title).c_str(), text.c_str(),
                      g_variant_new_strv(nullptr, 0), &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
    // The bus reference from session_bus is dropped whether or not the call succeeded.
    g_object_unref(*bus);
    if (!reply) return Err{"Notification service unavailable: " + take_error(error)};
    g_variant_unref(reply);
    return {};
  }

 private:
  // mutex_ is held across the bus call, so notifications sent at the same time wait for one query
  // instead of each one asking.
  bool body_markup(GDBusConnection* bus) {
    std::lock_guard lock(mutex_);
    if (markup_) return *markup_;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kService, "GetCapabilities", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
                                                  nullptr, &error);
    if (!reply) {
      g_clear_error(&error);
      return false;  // asked again next time
    }
    bool markup = false;
    GVariantIter* caps = nullptr;
    const gchar* cap = nullptr;
    g_variant_get(reply, "(as)", &caps);
    while (g_variant_iter_next(caps, "&s", &cap)) markup = markup || g_strcmp0(cap, "body-markup") == 0;
    g_variant_iter_free(caps);
    g_variant_unref(reply);
    markup_ = markup;
    return markup;
  }

  std::mutex mutex_;
  // Empty until the server has answered GetCapabilities once.
  std::optional<bool> markup_;
};

}  // namespace

std::unique_ptr<shell::Plugin> notification() { return notification(std::make_shared<DbusNotifier>()); }

}  // namespace qv::plugins
