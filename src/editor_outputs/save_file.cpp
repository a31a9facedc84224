#include "editor_outputs/save_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

namespace qv::editor_outputs {
namespace {

constexpr int kMaxFreeNames = 10'000;

std::string os_text(int err) { return std::strerror(err); }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The path split as the saving rules see it: trailing slashes do not count,
// the last component is the name and everything before it the folder.
struct SplitPath {
  std::optional<std::string> parent;  // none: "" or a bare root
  std::string name;                   // "" when the path ends in ".."
};

SplitPath split(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  SplitPath out;
  if (p.empty() || p == "/") return out;
  auto slash = p.rfind('/');
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string folder = slash == std::string::npos ? "" : p.substr(0, slash == 0 ? 1 : slash);
  out.parent = folder;
  out.name = last == ".." || last == "." ? "" : last;
  return out;
}

std::string numbered(const std::string& name, int n) {
  if (n == 1) return name;
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "_" + std::to_string(n);
  return name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
}

Status write_all(int fd, std::span<const uint8_t> data, const WriteFn& write) {
  std::size_t done = 0;
  while (done < data.size()) {
    std::size_t chunk = std::min<std::size_t>(data.size() - done, std::size_t(1) << 20);
    ssize_t n = write ? write(fd, data.data() + done, chunk) : ::write(fd, data.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Err{"Failed to save file: " + os_text(n < 0 ? errno : EIO)};
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0) return Err{"Failed to save file: " + os_text(errno)};
  return {};
}

// An unnamed file in the folder (O_TMPFILE); where the file system has none,
// a hidden name of our own, created exclusively, that is removed on failure.
struct Staged {
  Fd file;
  std::string temp_path;  // empty for an unnamed file
  ~Staged() {
    if (!temp_path.empty()) ::unlink(temp_path.c_str());
  }
};

Status stage(const std::string& folder, const std::string& name, Staged& out) {
  out.file.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (out.file.fd >= 0) return {};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT)
    return Err{"Failed to save file: " + os_text(errno)};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    std::string temp = folder + "/." + name + "." + suffix + ".part";
    int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      out.file.fd = fd;
      out.temp_path = temp;
      return {};
    }
    if (errno != EEXIST) return Err{"Failed to save file: " + os_text(errno)};
  }
  return Err{"Failed to save file: " + os_text(EEXIST)};
}

// Gives the staged file the name; false with EEXIST when no_replace finds it taken.
bool publish(Staged& staged, const std::string& target, bool no_replace) {
  if (staged.temp_path.empty()) {
    std::string self = "/proc/self/fd/" + std::to_string(staged.file.fd);
    if (no_replace) return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    // Linked under a hidden name first, then renamed over the target in one step.
    std::random_device random;
    std::string temp = target + "." + std::to_string(random()) + ".part";
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
    if (::rename(temp.c_str(), target.c_str()) == 0) return true;
    int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  bool ok = no_replace ? ::renameat2(AT_FDCWD, staged.temp_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0
                       : ::rename(staged.temp_path.c_str(), target.c_str()) == 0;
  if (!ok && no_replace && errno == EINVAL) {
    // No RENAME_NOREPLACE on this file system: a hard link fails on a taken name too.
    ok = ::link(staged.temp_path.c_str(), target.c_str()) == 0;
    if (!ok) return false;
    ::unlink(staged.temp_path.c_str());
  }
  if (ok) staged.temp_path.clear();
  return ok;
}

}  // namespace

std::string oversize_text(std::size_t bytes) {
  return "File size (" + std::to_string(bytes / 1'048'576) + " MB) exceeds maximum allowed (" +
         std::to_string(kMaxSaveBytes / 1'048'576) + " MB)";
}

Result<std::string> save_file(const std::string& path, std::span<const uint8_t> data, const SaveOptions& options,
                              const WriteFn& write) {
  if (data.size() > kMaxSaveBytes) return Err{oversize_text(data.size())};

  SplitPath parts = split(path);
  if (!parts.parent) return Err_text("Invalid path: no parent directory");
  // A relative path would land below whatever folder the process runs in.
  if (path.front() != '/') return Err_text("Invalid path: the path must be absolute");

  std::error_code ec;
  std::filesystem::create_directories(*parts.parent, ec);
  if (ec) return Err{"Failed to create directory: " + ec.message()};

  char resolved[PATH_MAX];
  if (!::realpath(parts.parent->c_str(), resolved)) return Err{"Invalid path: " + os_text(errno)};
  std::string folder = resolved;

  if (parts.name.empty()) return Err_text("Invalid filename");
  std::string joined = folder == "/" ? "/" + parts.name : folder + "/" + parts.name;
  if (joined.find("..") != std::string::npos) return Err_text("Invalid path: directory traversal not allowed");

  Staged staged;
  if (auto s = stage(folder, parts.name, staged); !s.ok()) return Err{std::move(s).error()};
  if (auto s = write_all(staged.file.fd, data, write); !s.ok()) return Err{std::move(s).error()};
  if (!options.no_replace) {
    if (!publish(staged, joined, false)) return Err{"Failed to save file: " + os_text(errno)};
    return joined;
  }
  const std::string base = folder == "/" ? "" : folder;
  for (int n = 1; n <= kMaxFreeNames; ++n) {
    std::string candidate = base + "/" + numbered(parts.name, n);
    if (candidate.find("..") != std::string::npos) break;
    if (publish(staged, candidate, true)) return candidate;
    if (errno != EEXIST) return Err{"Failed to save file: " + os_text(errno)};
  }
  return Err{"Failed to save file: " + os_text(EEXIST)};
}

}  // namespace qv::editor_outputs
