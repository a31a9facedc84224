/*
 * Creates, validates, scrubs and deletes payload files. Every path-based operation runs the same
 * chain: the name check with is_clipboard_payload_file, then lstat metadata, then an open with
 * O_NOFOLLOW, then fstat compared with the recorded device and inode. Only after all of these
 * agree is the file truncated or unlinked. PayloadFile owns the descriptor that
 * create_payload_file wrote through.
 */
#include "clipboard/payload_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace qv::clipboard {
namespace {

// 19 is the length of kPayloadPrefix. The shortest name is 19 + 36 for the id + 1 for "-" + 1
// suffix character = 57.
constexpr size_t kPrefixLen = 19;
constexpr size_t kMinNameLen = kPrefixLen + 36 + 2;  // 57: prefix, id, "-", one more
constexpr int kCreateAttempts = 16;

// Checks only the length and that hyphens sit exactly at 8, 13, 18 and 23; the other characters
// are left to Uuid::parse.
bool is_hyphenated_uuid_text(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
  }
  return true;
}

// lstat reports a link itself rather than its target; errno is stored only when the call fails.
std::optional<PathMetadata> path_metadata(const fs::path& path, int* error = nullptr) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (error) *error = errno;
    return std::nullopt;
  }
  return PathMetadata{st.st_mode, uint64_t(st.st_size)};
}

// Closes the descriptor on every way out.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Both the truncation and the sync must succeed.
bool cut_and_sync(int fd) { return ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0; }

// Six characters drawn from 62 letters and digits; each thread seeds its generator once.
std::string random_suffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 61);
  std::string out(6, 'x');
  for (auto& c : out) c = kChars[pick(rng)];
  return out;
}

}  // namespace

std::optional<Uuid> is_clipboard_payload_file(const fs::path& path, const fs::path& temp_dir) {
  if (!path.has_parent_path() || path.parent_path() != temp_dir) return std::nullopt;
  const std::string name = path.filename().string();
  // A length of at least 57 also guarantees that index 55, the "-" after the id, exists.
  if (!is_valid_utf8(name) || name.size() < kMinNameLen) return std::nullopt;
  if (name.compare(0, kPrefixLen, kPayloadPrefix) != 0 || name[kPrefixLen + 36] != '-') return std::nullopt;
  std::string_view id = std::string_view(name).substr(kPrefixLen, 36);
  if (!is_hyphenated_uuid_text(id)) return std::nullopt;
  return Uuid::parse(id);
}

Result<PathMetadata, Category> check_payload_metadata(const fs::path& path, bool empty_allowed) {
  if (!path.is_absolute()) return Err{Category::InvalidPayload};
  auto meta = path_metadata(path);
  // Only plain files: a directory, a link, a FIFO or a device is never a payload.
  if (!meta || !S_ISREG(meta->mode)) return Err{Category::InvalidPayload};
  if (meta->size > kMaxPayloadBytes) return Err{Category::InvalidPayload};
  if (!empty_allowed && meta->size == 0) return Err{Category::InvalidPayload};
  return *meta;
}

Result<PathMetadata, Category> check_payload_path(const fs::path& path, const fs::path& temp_dir,
                                                  const Uuid& expected, bool empty_allowed) {
  auto id = is_clipboard_payload_file(path, temp_dir);
  if (!id || *id != expected) return Err{Category::InvalidPayload};
  return check_payload_metadata(path, empty_allowed);
}

// ENOENT or ENOTDIR means nothing is there; any other lstat error, such as EACCES, is Denied.
Probe probe_payload_path(const fs::path& path) {
  int error = 0;
  if (path_metadata(path, &error)) return Probe::Exists;
  return error == ENOENT || error == ENOTDIR ? Probe::Absent : Probe::Denied;
}

int open_payload(const fs::path& path, bool writable) {
  // O_NONBLOCK keeps a FIFO swapped in after the checks from blocking the open.
  return ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

CategoryStatus scrub_payload_by_fd(int fd, const PayloadIdentity& expected) {
  auto identity = identity_of_fd(fd);
  if (!identity || *identity != expected) return Err{Category::PermissionDenied};
  if (!cut_and_sync(fd)) return Err{Category::PermissionDenied};
  return {};
}

// The fstat of the opened file must match the lstat taken before it in type, size and permission
// bits; a mismatch means the path changed in between and gives InvalidPayload. A foreign identity
// gives PermissionDenied.
CategoryStatus scrub_payload_by_path(const fs::path& path, const fs::path& temp_dir, const Uuid& id,
                                     const PayloadIdentity& expected) {
  auto meta = check_payload_path(path, temp_dir, id, /*empty_allowed=*/true);
  if (!meta.ok()) return Err{meta.error()};
  FdCloser f{open_payload(path, /*writable=*/true)};
  if (f.fd < 0) return Err{Category::PermissionDenied};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return Err{Category::PermissionDenied};
  if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) != meta->size || (st.st_mode & 07777) != (meta->mode & 07777))
    return Err{Category::InvalidPayload};
  if (PayloadIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)} != expected) return Err{Category::PermissionDenied};
  if (!cut_and_sync(f.fd)) return Err{Category::PermissionDenied};
  return {};
}

// Only the open descriptor can prove identity, so the path is opened read-only and checked before
// it is unlinked by name. An ENOENT from unlink still counts as removed.
CategoryStatus remove_payload_file(const fs::path& path, const fs::path& temp_dir, const Uuid& id,
                                   const PayloadIdentity& expected) {
  switch (probe_payload_path(path)) {
    case Probe::Absent: return {};
    case Probe::Denied: return Err{Category::PermissionDenied};
    case Probe::Exists: break;
  }
  auto meta = check_payload_path(path, temp_dir, id, /*empty_allowed=*/true);
  if (!meta.ok()) return Err{meta.error()};
  FdCloser f{open_payload(path, /*writable=*/false)};
  if (f.fd < 0) return Err{Category::PermissionDenied};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != meta->size)
    return Err{Category::PermissionDenied};
  if (PayloadIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)} != expected) return Err{Category::PermissionDenied};
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Err{Category::PermissionDenied};
  return {};
}

// Returns true to keep the entry. A path that is gone returns false, while another lstat error
// keeps it. A wrong name, directory, link, failed check or foreign identity drops it as not ours.
// A failed open keeps it unless the error is ENOENT. An unlink that succeeds or finds nothing
// drops it; any other unlink failure keeps it.
bool retry_pending_payload(const fs::path& path, const fs::path& temp_dir, const Uuid& id,
                           const PayloadIdentity& expected) {
  int error = 0;
  auto meta = path_metadata(path, &error);
  if (!meta) return !(error == ENOENT || error == ENOTDIR);
  auto named = is_clipboard_payload_file(path, temp_dir);
  if (!named || *named != id || S_ISDIR(meta->mode) || S_ISLNK(meta->mode)) return false;
  if (!check_payload_path(path, temp_dir, id, /*empty_allowed=*/true).ok()) return false;
  FdCloser f{open_payload(path, /*writable=*/false)};
  if (f.fd < 0) return errno != ENOENT;
  auto identity = identity_of_fd(f.fd);
  if (!identity || *identity != expected) return false;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return false;
  return true;
}

PayloadFile::PayloadFile(int fd, fs::path path, PayloadIdentity identity)
    : fd_(fd), path_(std::move(path)), identity_(identity) {}

// The moved-from object is left with -1, so only one destructor closes the descriptor.
PayloadFile::PayloadFile(PayloadFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), identity_(other.identity_) {
  other.fd_ = -1;
}

PayloadFile::~PayloadFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<PayloadFile, Category> create_payload_file(const fs::path& temp_dir, const Uuid& id,
                                                  std::span<const uint8_t> bytes) {
  const std::string prefix = std::string(kPayloadPrefix) + id.str() + "-";
  // Only EEXIST draws another name, up to 16 times; any other open error ends at once.
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    fs::path path = temp_dir / (prefix + random_suffix());
    // Exclusive, no link followed, owner-only; a taken name draws a new suffix.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Err{Category::PermissionDenied};
    }
    // The temporary owns fd, so every early return below closes it; its identity stays empty until
    // the data is synced.
    PayloadFile file(fd, path, {});
    size_t done = 0;
    bool written = true;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      // EINTR is retried. A write returning 0 counts as failure so the loop cannot spin.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        written = false;
        break;
      }
      done += size_t(n);
    }
    // The identity is read only after the whole buffer has been written and fsync succeeded.
    auto identity = written && ::fsync(fd) == 0 ? identity_of_fd(fd) : std::nullopt;
    if (!identity) {
      (void)::unlink(path.c_str());
      return Err{Category::PermissionDenied};
    }
    // release_fd moves the descriptor out of the temporary so its destructor does not close it.
    return PayloadFile(file.release_fd(), std::move(path), *identity);
  }
  return Err{Category::PermissionDenied};
}

}  // namespace qv::clipboard
