// The single-instance endpoint as a name on the session bus. Calls to it are
// served on a thread of ours with its own main context, so hand-overs arrive
// whatever loop the application runs.
#include <unistd.h>

#include <thread>

#include "plugins/gio_util.h"
#include "plugins/instance_channels.h"

namespace qv::plugins {
namespace {

// argv and cwd are byte strings (ay), so arguments and paths that are not UTF-8 pass through
// unchanged.
constexpr const char* kInterfaceXml =
    "<node><interface name='app.quorvane.SingleInstance'>"
    "<method name='Activate'><arg type='aay' name='argv' direction='in'/>"
    "<arg type='ay' name='cwd' direction='in'/></method>"
    "</interface></node>";
constexpr int kCallTimeoutMs = 10000;

// "app.quorvane" gives "/app/quorvane/SingleInstance".
std::string object_path(const std::string& id) {
  std::string path = "/";
  for (char c : id) path += (c == '.') ? '/' : c;
  return path + "/SingleInstance";
}

// Session buses admit only their own user, but the caller is checked all the
// same before its arguments reach the application.
bool sender_is_this_user(GDBusConnection* bus, const char* sender) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetConnectionUnixUser",
                                                g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  guint32 uid = 0;
  g_variant_get(reply, "(u)", &uid);
  g_variant_unref(reply);
  return uid == ::getuid();
}

// Owns one registered object and, after start, possibly the bus name. The constructor only makes a
// private context and loop; start registers the object and asks for the name, and the serving
// thread runs only once the name is ours. The destructor stops that thread before releasing the
// name and unregistering, so on_call cannot run during teardown.
class BusEndpoint final : public InstanceEndpoint {
 public:
  BusEndpoint(GDBusConnection* bus, std::string name, HandoverFn fn)
      : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), name_(std::move(name)), fn_(std::move(fn)) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
  }

  ~BusEndpoint() override {
    if (thread_.joinable()) {
      // The quit is posted into the endpoint's own context so that it runs on the serving thread,
      // and join then waits for the loop to end.
      g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      }, loop_);
      thread_.join();
    }
    // ReleaseName waits at most one second, and its error is not collected.
    if (owned_) {
      GVariant* r = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name_.c_str()),
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
      if (r) g_variant_unref(r);
    }
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    g_object_unref(bus_);
  }

  // Registers the object in our context, then asks for the name.
  // Answers the RequestName reply code, or an error.
  Result<guint32> start(const std::string& path) {
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, &error);
    if (!node) return Err{take_error(error)};
    // Only method calls are handled; the object has no properties.
    static const GDBusInterfaceVTable vtable = {&BusEndpoint::on_call, nullptr, nullptr, {}};
    // With context_ as the thread default during registration, calls to this object are dispatched
    // in context_, and so on the serving thread.
    g_main_context_push_thread_default(context_);
    registration_ = g_dbus_connection_register_object(bus_, path.c_str(), node->interfaces[0], &vtable, this,
                                                      nullptr, &error);
    g_main_context_pop_thread_default(context_);
    g_dbus_node_info_unref(node);
    if (!registration_) return Err{take_error(error)};
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name_.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) return Err{take_error(error)};
    guint32 code = 0;
    g_variant_get(reply, "(u)", &code);
    g_variant_unref(reply);
    // Reply 1 (primary owner) or 4 (already the owner) means the name is ours; any other code
    // means another process holds it.
    owned_ = code == 1 || code == 4;
    // Without ownership no thread runs context_, and the caller drops this endpoint.
    if (owned_) {
      thread_ = std::thread([this] {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
      });
    }
    return code;
  }

 private:
  static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer self_ptr) {
    auto* self = static_cast<BusEndpoint*>(self_ptr);
    // Any other method, or a caller with another uid, gets AccessDenied before its arguments are
    // read.
    if (g_strcmp0(method, "Activate") != 0 || !sender_is_this_user(bus, sender)) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                 "Not accepted");
      return;
    }
    Handover h;
    GVariant* argv = g_variant_get_child_value(params, 0);
    GVariant* cwd = g_variant_get_child_value(params, 1);
    gsize n = 0;
    const gchar** items = g_variant_get_bytestring_array(argv, &n);
    for (gsize i = 0; i < n; ++i) h.argv.emplace_back(items[i]);
    g_free(items);
    // The byte string points into the variant, so it is copied before cwd is released.
    h.cwd = g_variant_get_bytestring(cwd);
    g_variant_unref(argv);
    g_variant_unref(cwd);
    // fn_ runs on the serving thread, and its Status decides the reply; an error message is made
    // valid UTF-8 for the D-Bus error.
    auto handled = self->fn_(h);
    if (handled.ok()) {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 valid_utf8(handled.error()).c_str());
    }
  }

  GDBusConnection* bus_;
  std::string name_;
  HandoverFn fn_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint registration_ = 0;
  bool owned_ = false;
  std::thread thread_;
};

// The argv pointers form a NUL-terminated array, as required by g_variant_new_bytestring_array,
// and its length is also given. NO_AUTO_START makes the call fail instead of starting a service
// through bus activation.
Status send_handover(GDBusConnection* bus, const std::string& name, const std::string& path, const Handover& mine) {
  std::vector<const gchar*> argv;
  for (const auto& a : mine.argv) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, name.c_str(), path.c_str(), "app.quorvane.SingleInstance", "Activate",
      g_variant_new("(@aay@ay)", g_variant_new_bytestring_array(argv.data(), gssize(mine.argv.size())),
                    g_variant_new_bytestring(mine.cwd.c_str())),
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
  if (!reply) return Err{take_error(error)};
  g_variant_unref(reply);
  return {};
}

}  // namespace

// Up to three rounds. Each makes an endpoint and asks for the name; if another process holds it,
// the endpoint is dropped and the arguments are sent to that holder. An error from start returns
// Unavailable at once, and three failed hand-overs return Failed with the last error.
Claim claim_on_bus(GDBusConnection* bus, const std::string& id, const Handover& mine, HandoverFn on_handover) {
  const std::string name = id + ".SingleInstance";
  const std::string path = object_path(id);
  std::string last_error;
  // The running instance may quit between our request and our call: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto endpoint = std::make_unique<BusEndpoint>(bus, name, on_handover);
    auto code = endpoint->start(path);
    if (!code.ok()) return {Claim::State::Unavailable, nullptr, "session bus: " + code.error()};
    if (*code == 1 || *code == 4) return {Claim::State::First, std::move(endpoint), {}};
    // Destroying the endpoint unregisters our object before the hand-over is sent.
    endpoint.reset();
    auto sent = send_handover(bus, name, path, mine);
    if (sent.ok()) return {Claim::State::HandedOver, nullptr, {}};
    last_error = sent.error();
  }
  return {Claim::State::Failed, nullptr, "the running instance did not answer: " + last_error};
}

}  // namespace qv::plugins
