/*
 * Builds the WebKit context for an application identifier: data and cache folders under the XDG
 * base directories, each created with owner-only permissions, downloads routed through a chooser,
 * and the document-viewer cache model. It also holds small helpers for the automation switch, the
 * user agent string and clearing inspector variables from the environment.
 */
#include "shell/gtk/web_context.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "shell/gtk/downloads.h"

namespace qv::shell::gtk {
namespace {

std::filesystem::path xdg_dir(const char* variable, const char* fallback_below_home) {
  const char* value = std::getenv(variable);
  // Only an absolute value is used; an empty or relative one falls back to the folder below home.
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  // HOME is preferred; GLib's own lookup is used only when HOME is unset or empty.
  return std::filesystem::path(home && *home ? home : g_get_home_dir()) / fallback_below_home;
}

void make_private_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Errors from both calls are ignored. Permissions are replaced with rwx for the owner only, even
  // on a folder that already existed.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
}

}  // namespace

std::filesystem::path web_data_dir(const std::string& identifier) {
  return xdg_dir("XDG_DATA_HOME", ".local/share") / identifier / "webview";
}

std::filesystem::path web_cache_dir(const std::string& identifier) {
  return xdg_dir("XDG_CACHE_HOME", ".cache") / identifier / "webview";
}

bool automation_requested() {
  const char* env = std::getenv("QUORVANE_AUTOMATION");
  // Only the exact value "1" enables it; "true" or "yes" do not.
  return env && std::strcmp(env, "1") == 0;
}

void drop_inspector_server_variables() {
  ::unsetenv("WEBKIT_INSPECTOR_SERVER");
  ::unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}

std::string user_agent(const std::string& version) {
  return "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15 (KHTML, like Gecko) Quorvane/" + version +
         " Safari/605.1.15";
}

WebKitWebContext* create_web_context(const std::string& identifier) {
  auto data = web_data_dir(identifier);
  auto cache = web_cache_dir(identifier);
  make_private_dir(data);
  make_private_dir(cache);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so this one can be dropped.
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  save_downloads_through_chooser(context);
  return context;
}

}  // namespace qv::shell::gtk
