/*
 * Finds a folder for per-user runtime files. It uses $XDG_RUNTIME_DIR when that passes the privacy
 * test; otherwise it creates or reuses a per-uid folder under $TMPDIR or /tmp. That folder must be
 * a real folder owned by this user, and its group and other permission bits are cleared when any
 * are set.
 */
#include "plugins/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv::plugins {
namespace {

bool private_dir(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

Result<std::filesystem::path> private_runtime_dir() {
  // A relative XDG_RUNTIME_DIR or TMPDIR is ignored, and lstat means a symbolic link never counts
  // as the folder.
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/' && private_dir(xdg)) return std::filesystem::path(xdg);
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  std::string dir = base + "/quorvane-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return Err{"Cannot create " + dir + ": " + std::strerror(errno)};
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return Err{"Cannot read " + dir + ": " + std::strerror(errno)};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return Err{dir + " is not a folder of this user"};
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return Err{"Cannot make " + dir + " private: " + std::strerror(errno)};
  return std::filesystem::path(dir);
}

}  // namespace qv::plugins
