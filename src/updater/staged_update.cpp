/*
 * Stages a downloaded program in a hidden, randomly named file in the target's own folder, then
 * installs it by renaming that file over the target. create opens the file exclusively with mode
 * 0600. write appends bytes and records the error for write_error. finish_writing flushes and
 * closes the file. install sets mode 0755 while the descriptor is still open, flushes, renames,
 * then flushes the folder so the rename itself reaches disk. The destructor closes any open
 * descriptor and deletes the staged file unless the rename succeeded.
 */
#include "updater/staged_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sodium.h>

namespace qv::updater {
namespace fs = std::filesystem;
namespace {

// Eight random bytes become sixteen lowercase hex characters. The buffer holds two characters per
// byte plus the terminating zero that sodium_bin2hex writes. It needs sodium_init to have run, and
// create calls it first.
std::string random_suffix() {
  unsigned char bytes[8];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

std::string failed(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

Status sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Err{failed("Failed to open the program's folder", errno)};
  // errno is saved before close, so close cannot overwrite the error that fsync reported.
  int rc = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (rc != 0) return Err{failed("Failed to flush the program's folder", error)};
  return {};
}

}  // namespace

Result<std::unique_ptr<StagedUpdate>> StagedUpdate::create(const fs::path& target) {
  // The staged file must sit in the target's folder, so a target with no parent folder cannot be
  // handled.
  if (target.empty() || !target.has_parent_path())
    return Err{std::string("The running program's file is unknown, so it cannot be replaced")};
  if (sodium_init() < 0) return Err{std::string("The signature library could not start")};
  fs::path folder = target.parent_path();
  // For example, a target of /opt/app/prog gives /opt/app/.prog.update- followed by 16 hex
  // characters; the leading dot hides it from plain listings.
  fs::path path = folder / ("." + target.filename().string() + ".update-" + random_suffix());
  // O_EXCL and O_NOFOLLOW make the open fail rather than reuse an existing file or follow a
  // symlink at that name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    int error = errno;
    // Only permission and read-only errors get the message that names the folder; any other errno
    // gets the generic text.
    if (error == EACCES || error == EPERM || error == EROFS)
      return Err{"Cannot install the update: the folder " + folder.string() +
                 " is not writable. Update Quorvane through the package manager that installed it."};
    return Err{failed("Failed to create the update file", error)};
  }
  return std::unique_ptr<StagedUpdate>(new StagedUpdate(target, std::move(path), fd));
}

StagedUpdate::~StagedUpdate() {
  if (fd_ >= 0) ::close(fd_);
  // installed_ becomes true only after rename succeeded, at which point path_ no longer names the
  // staged file.
  if (!installed_) ::unlink(path_.c_str());
}

bool StagedUpdate::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero-byte write sets no errno, so EIO is recorded instead, and write_error then has
      // something to describe.
      write_errno_ = n < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

std::string StagedUpdate::write_error() const {
  return write_errno_ ? failed("Failed to write the update", write_errno_) : std::string();
}

Status StagedUpdate::finish_writing() {
  // A second call finds the descriptor already closed and succeeds without doing anything.
  if (fd_ < 0) return {};
  int rc = ::fsync(fd_);
  int error = errno;
  ::close(fd_);
  // The descriptor is cleared even when fsync failed, so the destructor never closes it a second
  // time.
  fd_ = -1;
  if (rc != 0) return Err{failed("Failed to flush the update", error)};
  return {};
}

Status StagedUpdate::install() {
  // fchmod needs the open descriptor, which is why install must be called before finish_writing.
  if (fd_ >= 0 && ::fchmod(fd_, 0755) != 0) return Err{failed("Failed to make the update executable", errno)};
  if (auto done = finish_writing(); !done.ok()) return done;
  if (::rename(path_.c_str(), target_.c_str()) != 0) return Err{failed("Failed to replace the program", errno)};
  // This is set before the folder sync, so a failed sync still keeps the destructor from unlinking
  // anything.
  installed_ = true;
  return sync_folder(target_.parent_path());
}

}  // namespace qv::updater
