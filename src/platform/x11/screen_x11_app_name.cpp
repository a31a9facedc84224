/*
 * Resolves a process id and window class to an application name using GIO's list of installed
 * applications. AppNames::lookup reads the process's executable from /proc, then, under the mutex,
 * gets the cached Index from index(), which rebuilds both maps once they are older than
 * kIndexLifetime. A match by lower-cased window class wins over a match by executable file name,
 * and the bare file name is the last resort.
 */
#include "platform/x11/screen_x11_app_name.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace qv::platform::x11 {
namespace {

// After this long index() rebuilds the maps, so applications installed in the meantime show up
// within ten seconds.
constexpr auto kIndexLifetime = std::chrono::seconds(10);

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  return s;
}

std::optional<std::string> executable_of(int64_t pid) {
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  char buf[4096];
  // readlink adds no terminator, so the length it returns bounds the string; zero or an error,
  // such as a vanished process or denied access, gives nullopt.
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return std::nullopt;
  return std::string(buf, size_t(n));
}

}  // namespace

std::string executable_file_name(const std::string& link_target) {
  std::string path = link_target;
  const std::string deleted = " (deleted)";
  // Only a path strictly longer than the suffix is trimmed: "/usr/bin/gedit (deleted)" becomes
  // "gedit", while " (deleted)" alone is kept as it is.
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return std::filesystem::path(path).filename().string();
}

const AppNames::Index& AppNames::index() {
  auto now = std::chrono::steady_clock::now();
  // Within the lifetime the cached index is returned; the caller holds mutex_, which covers both
  // reading and rebuilding it.
  if (have_index_ && now - built_ < kIndexLifetime) return index_;
  Index fresh;
  GList* all = g_app_info_get_all();
  for (GList* l = all; l; l = l->next) {
    auto* info = G_APP_INFO(l->data);
    const char* name = g_app_info_get_name(info);
    if (!name || !*name) continue;
    // emplace keeps the first entry seen for a key, so when two entries share an executable or a
    // class, the earlier one in GIO's list wins. The executable may be a bare name or a full path,
    // and both reduce to the file name.
    if (const char* exe = g_app_info_get_executable(info); exe && *exe)
      fresh.by_executable.emplace(executable_file_name(exe), name);
    if (G_IS_DESKTOP_APP_INFO(info))
      if (const char* wm_class = g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info)))
        fresh.by_class.emplace(lower(wm_class), name);
  }
  // Frees the list and drops one reference on each GAppInfo; the names were already copied into
  // std::string keys and values.
  g_list_free_full(all, g_object_unref);
  index_ = std::move(fresh);
  built_ = now;
  have_index_ = true;
  return index_;
}

std::string AppNames::lookup(int64_t pid, const std::string& class_name) {
  if (pid <= 0) return {};
  auto exe = executable_of(pid);
  if (!exe) return {};
  std::string file = executable_file_name(*exe);
  std::lock_guard lock(mutex_);
  const Index& idx = index();
  // Class names are compared lower-cased, so "Gedit" finds an entry whose StartupWMClass is
  // "gedit".
  if (!class_name.empty())
    if (auto it = idx.by_class.find(lower(class_name)); it != idx.by_class.end()) return it->second;
  if (auto it = idx.by_executable.find(file); it != idx.by_executable.end()) return it->second;
  return file;
}

}  // namespace qv::platform::x11
