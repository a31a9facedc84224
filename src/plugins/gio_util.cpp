/*
 * Wraps GLib calls so that callers get std::string results and GError messages, with GLib's
 * allocations freed before the helper returns.
 */
#include "plugins/gio_util.h"

namespace qv::plugins {

Result<GDBusConnection*> session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return Err{take_error(error)};
  return bus;
}

std::string take_error(GError* error) {
  // A null error yields "unknown error" instead of being read.
  if (!error) return "unknown error";
  std::string message = error->message ? error->message : "unknown error";
  g_error_free(error);
  return message;
}

std::string valid_utf8(const std::string& text) {
  gchar* fixed = g_utf8_make_valid(text.data(), gssize(text.size()));
  std::string out = fixed;
  g_free(fixed);
  return out;
}

}  // namespace qv::plugins
