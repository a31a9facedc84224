/*
 * Creates a uniquely named temporary file beside the target, writes and fsyncs it, then renames it
 * over the target; after the temporary exists, every failure removes it.
 */
#include "plugins/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace qv::plugins {

Status write_file_atomically(const std::filesystem::path& path, const std::string& content, int mode) {
  std::random_device rd;
  std::string tmp;
  int fd = -1;
  // Up to 8 random names; only a name clash (EEXIST) tries again, any other open error stops at
  // once. O_NOFOLLOW keeps a symlink at the name from being followed.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = path.string() + ".tmp-" + std::to_string(rd());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Err{path.string() + ": " + std::strerror(errno)};
  auto fail = [&](const char* step) -> Status {
    std::string why = std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return Err{path.string() + ": " + step + ": " + why};
  };
  ::fchmod(fd, mode);
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      // An interrupted write is retried, and a short write continues from done.
      if (errno == EINTR) continue;
      return fail("write");
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0) return fail("flush");
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return Err{path.string() + ": " + std::strerror(errno)};
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return Err{path.string() + ": " + why};
  }
  return {};
}

}  // namespace qv::plugins
