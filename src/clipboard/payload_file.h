#pragma once
// The payload file that carries one PNG from the core to the helper child.
// Its name binds it to an operation ("quorvane-clipboard-<id>-<6 random>"),
// its identity (device and inode) to the very file the core created. Every
// check, scrub and delete proves both and never follows a link, so a file
// put in its place under the same name is left alone.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/result.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "clipboard/failure.h"
#include "clipboard/payload_identity.h"

namespace qv::clipboard {

namespace fs = std::filesystem;

inline constexpr const char* kPayloadPrefix = "quorvane-clipboard-";
inline constexpr uint64_t kMaxPayloadBytes = 52428800;  // 50 MiB

using CategoryStatus = Result<void, Category>;

// The metadata of the path itself (links are not followed).
struct PathMetadata {
  mode_t mode = 0;
  uint64_t size = 0;
};


// The id in the name when path's parent is temp_dir (component by component)
// and its name is "quorvane-clipboard-" + hyphenated UUID (either letter case)
// + "-" + at least one character, in valid UTF-8.
std::optional<Uuid> is_clipboard_payload_file(const fs::path& path, const fs::path& temp_dir);

// An absolute path of a regular file (no directory, no link, nothing else) of
// at most 50 MiB, and not empty unless that is allowed. Else invalidPayload.
Result<PathMetadata, Category> check_payload_metadata(const fs::path& path, bool empty_allowed);
// The name must carry exactly `expected`, then the metadata check.
Result<PathMetadata, Category> check_payload_path(const fs::path& path, const fs::path& temp_dir,
                                                  const Uuid& expected, bool empty_allowed);

enum class Probe { Exists, Absent, Denied };
Probe probe_payload_path(const fs::path& path);

// Opens an existing payload path without following a link (O_NOFOLLOW).
int open_payload(const fs::path& path, bool writable);

// Cuts the file behind fd to 0 bytes and syncs it, once fd is proven to be
// the expected file. Else permissionDenied.
CategoryStatus scrub_payload_by_fd(int fd, const PayloadIdentity& expected);
CategoryStatus scrub_payload_by_path(const fs::path& path, const fs::path& temp_dir, const Uuid& id,
                                     const PayloadIdentity& expected);
// Deletes the path only while it is still the operation's own file; a path
// that is already gone counts as removed.
CategoryStatus remove_payload_file(const fs::path& path, const fs::path& temp_dir, const Uuid& id,
                                   const PayloadIdentity& expected);
// One retry of a payload whose delete failed earlier: true when the entry
// should stay for the next attempt (only a failure that may pass keeps it).
bool retry_pending_payload(const fs::path& path, const fs::path& temp_dir, const Uuid& id,
                           const PayloadIdentity& expected);

// The core's hold on one payload file: the descriptor it was written through
// (kept open until the operation is retired), the path and the identity.
class PayloadFile {
 public:
  PayloadFile(int fd, fs::path path, PayloadIdentity identity);
  PayloadFile(PayloadFile&& other) noexcept;
  PayloadFile& operator=(PayloadFile&&) = delete;
  PayloadFile(const PayloadFile&) = delete;
  ~PayloadFile();

  int fd() const { return fd_; }
  int release_fd() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  const fs::path& path() const { return path_; }
  const PayloadIdentity& identity() const { return identity_; }

 private:
  int fd_;
  fs::path path_;
  PayloadIdentity identity_;
};

// Creates "quorvane-clipboard-<id>-<6 random>" exclusively (0600, never
// through a link), writes and syncs the bytes and reads the identity.
// Every failure is permissionDenied; a file already created is deleted again.
Result<PayloadFile, Category> create_payload_file(const fs::path& temp_dir, const Uuid& id,
                                                  std::span<const uint8_t> bytes);

}  // namespace qv::clipboard
