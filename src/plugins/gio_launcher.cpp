// Opening through the desktop: GIO's default handlers, with xdg-open as the
// fallback, and the file manager's ShowItems over D-Bus for revealing.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "plugins/gio_util.h"
#include "plugins/open_target.h"
#include "plugins/plugins.h"

extern char** environ;

namespace qv::plugins {
namespace {

// xdg-open may run the browser in the foreground and never return, so only
// an early exit is taken as its verdict.
Status run_xdg_open(const std::string& uri) {
  gchar* program = g_find_program_in_path("xdg-open");
  if (!program) return Err{std::string("xdg-open is not installed")};
  std::string path = program;
  g_free(program);
  char* argv[] = {path.data(), const_cast<char*>(uri.c_str()), nullptr};
  pid_t pid = 0;
  if (int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ); rc != 0)
    return Err{"xdg-open could not be started: " + std::string(std::strerror(rc))};
  for (int i = 0; i < 60; ++i) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
      return Err{"xdg-open failed with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1)};
    }
    if (done < 0) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return {};
}

class GioLauncher final : public Launcher {
 public:
  Status open_uri(const std::string& uri) override {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
    std::string why = take_error(error);
    if (run_xdg_open(uri).ok()) return {};
    return Err{"Failed to open " + uri + ": " + why};
  }

  Status show_items(const std::vector<std::string>& paths) override {
    auto shown = file_manager_show(paths);
    if (shown.ok()) return {};
    // No file manager on the bus: open the folder that holds the first item.
    std::string parent = std::filesystem::path(paths.front()).parent_path().string();
    auto opened = open_uri(file_uri(parent.empty() ? "/" : parent));
    if (opened.ok()) return {};
    return Err{"Failed to show " + paths.front() + " in its folder: " + opened.error()};
  }

 private:
  static Status file_manager_show(const std::vector<std::string>& paths) {
    auto bus = session_bus();
    if (!bus.ok()) return Err{bus.error()};
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto& p : paths) g_variant_builder_add(&uris, "s", valid_utf8(file_uri(p)).c_str());
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        *bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(*bus);
    if (!reply) return Err{take_error(error)};
    g_variant_unref(reply);
    return {};
  }
};

}  // namespace

std::unique_ptr<shell::Plugin> opener() { return opener(std::make_shared<GioLauncher>()); }

}  // namespace qv::plugins
