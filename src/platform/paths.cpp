/*
 * Resolves XDG locations from a PathEnv snapshot, so tests can pass their own environment, and
 * makes and checks per-user private folders and files with POSIX calls. Each lookup prefers an
 * absolute XDG variable and otherwise falls back to a folder under home. The private temporary
 * directory prefers the runtime dir; otherwise it uses a per-euid folder under TMPDIR or the given
 * root.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace qv::platform {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  // An empty variable counts as unset, so HOME="" gives no home.
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

std::string errno_text(int err) { return std::strerror(err); }

// Parses one line of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop".
std::optional<fs::path> parse_user_dirs(const fs::path& file, const std::string& key, const fs::path& home) {
  std::ifstream in(file);
  std::string line;
  std::optional<fs::path> found;
  // Every line is read, and a later matching entry overrides an earlier one. For example,
  // XDG_DESKTOP_DIR="$HOME/Desktop" yields home/Desktop.
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, key.size(), key) != 0) continue;
    size_t eq = start + key.size();
    // A longer name that merely starts with the key, such as XDG_DESKTOP_DIRS, fails here because
    // no "=" follows directly.
    if (eq >= line.size() || line[eq] != '=') continue;
    std::string value = line.substr(eq + 1);
    // Only double-quoted values count, and any text after the closing quote is ignored.
    if (value.size() < 2 || value.front() != '"') continue;
    size_t close = value.find('"', 1);
    if (close == std::string::npos) continue;
    value = value.substr(1, close - 1);
    // "$HOME" alone or "$HOME/" gives home itself. Leading slashes are stripped so that the join
    // stays under home instead of being replaced by an absolute path.
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
      found = rest.empty() ? home : home / rest;
    } else if (!value.empty() && value.front() == '/') {
      found = fs::path(value);
    }
  }
  return found;
}

}  // namespace

PathEnv PathEnv::from_process() {
  return PathEnv{env_var("HOME"), env_var("XDG_DATA_HOME"), env_var("XDG_CONFIG_HOME"), env_var("XDG_RUNTIME_DIR"),
                 env_var("TMPDIR")};
}

Result<fs::path> data_home(const PathEnv& env) {
  // The XDG rules ignore relative values.
  if (env.xdg_data_home && fs::path(*env.xdg_data_home).is_absolute()) return fs::path(*env.xdg_data_home);
  // A relative XDG_DATA_HOME also falls through to this point.
  if (!env.home) return Err{std::string("the home directory is not known")};
  return fs::path(*env.home) / ".local" / "share";
}

Result<fs::path> app_local_data_dir(const PathEnv& env) {
  auto base = data_home(env);
  if (!base.ok()) return base;
  return *base / "app.quorvane";
}

Result<fs::path> app_local_data_dir() { return app_local_data_dir(PathEnv::from_process()); }

std::optional<fs::path> user_dir(UserDir which, const PathEnv& env) {
  if (!env.home) return std::nullopt;
  fs::path home(*env.home);
  fs::path config = env.xdg_config_home && fs::path(*env.xdg_config_home).is_absolute()
                        ? fs::path(*env.xdg_config_home)
                        : home / ".config";
  const std::string key = which == UserDir::Desktop ? "XDG_DESKTOP_DIR" : "XDG_PICTURES_DIR";
  // A missing or unreadable user-dirs.dirs yields no entry, so the default name under home is
  // used.
  if (auto p = parse_user_dirs(config / "user-dirs.dirs", key, home)) return p;
  return home / (which == UserDir::Desktop ? "Desktop" : "Pictures");
}

std::optional<fs::path> user_dir(UserDir which) { return user_dir(which, PathEnv::from_process()); }

Status check_private_dir(const fs::path& dir) {
  struct stat st {};
  // lstat examines the name itself, so a link to a folder does not count as a directory here.
  if (::lstat(dir.c_str(), &st) != 0) return Err{dir.string() + ": " + errno_text(errno)};
  if (!S_ISDIR(st.st_mode)) return Err{dir.string() + ": not a directory"};
  if (st.st_uid != ::geteuid()) return Err{dir.string() + ": owned by another user"};
  // Any group or other permission bit fails the check; this function never changes the mode.
  if ((st.st_mode & 077) != 0) return Err{dir.string() + ": open to other users"};
  return {};
}

Result<fs::path> ensure_private_dir(const fs::path& dir) {
  // EEXIST lets any existing entry through, whatever its type, to the checks below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Err{dir.string() + ": " + errno_text(errno)};
  // Opened without following a link, so the checks and the mode change below
  // apply to the very folder that is there now.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    struct stat st {};
    // O_NOFOLLOW makes open fail when the final name is a link; lstat picks out that case for a
    // clearer error.
    if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return Err{dir.string() + ": is a link"};
    return Err{dir.string() + ": " + (err == ENOTDIR ? std::string("not a directory") : errno_text(err))};
  }
  struct stat st {};
  Status outcome;
  if (::fstat(fd, &st) != 0)
    outcome = Err{dir.string() + ": " + errno_text(errno)};
  else if (st.st_uid != ::geteuid())
    outcome = Err{dir.string() + ": owned by another user"};
  else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
    outcome = Err{dir.string() + ": cannot make it private: " + errno_text(errno)};
  ::close(fd);
  // The descriptor has already been closed on every path by the time the result is returned.
  if (!outcome.ok()) return Err{std::move(outcome).error()};
  return dir;
}

Status create_dirs_0700(const fs::path& dir) {
  fs::path built;
  for (const auto& part : dir) {
    // Iterating an absolute path yields the root first, so "/a/b" builds "/", "/a" and "/a/b". An
    // existing part fails with EEXIST and is left as it is.
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return Err{built.string() + ": " + errno_text(errno)};
  }
  struct stat st {};
  // stat follows links, so the final name may be a link to a directory.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Err{dir.string() + ": not a directory"};
  return {};
}

Result<fs::path> private_temp_dir(const PathEnv& env, const fs::path& fallback_root) {
  if (env.xdg_runtime_dir) {
    fs::path runtime(*env.xdg_runtime_dir);
    // The runtime dir must already be private and owned by this user. If it or the folder created
    // inside it fails, the temporary root is used instead.
    if (runtime.is_absolute() && check_private_dir(runtime).ok()) {
      auto dir = ensure_private_dir(runtime / "quorvane");
      if (dir.ok()) return dir;
    }
  }
  const fs::path root = env.tmpdir && fs::path(*env.tmpdir).is_absolute() ? fs::path(*env.tmpdir) : fallback_root;
  // The euid in the name, e.g. quorvane-1000 for user 1000, keeps users apart under a shared root.
  return ensure_private_dir(root / ("quorvane-" + std::to_string(::geteuid())));
}

Result<fs::path> private_temp_dir() {
  static std::mutex mutex;
  static std::optional<Result<fs::path>> cached;
  std::lock_guard lock(mutex);
  // Only a success is cached. After a failure each call tries again, so a directory that becomes
  // usable later is picked up.
  if (!cached || !cached->ok()) cached = private_temp_dir(PathEnv::from_process());
  return *cached;
}

Result<int> create_private_file(const fs::path& path) {
  // O_EXCL with O_CREAT fails with EEXIST on any existing name, including a dangling link. The
  // caller owns the returned descriptor and must close it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Err{path.string() + ": " + errno_text(errno)};
  return fd;
}

}  // namespace qv::platform
