/*
 * Runs the helper child. The child scans its command line and checks the payload path against the
 * temp directory, once before and once inside the guard's scope. It opens the file and uses fstat
 * to prove it matches the checked size, mode and device/inode identity. It then reads the file
 * with a size cap, decodes the PNG, scrubs and removes the file, and puts the image on the
 * clipboard. Each run ends with one Ack line on out whenever an operation id is known, and the
 * exit code is 0 only on success. PayloadGuard removes the file when its scope ends once the file
 * has been scrubbed.
 */
#include "clipboard/helper_child.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "clipboard/helper_args.h"
#include "clipboard/payload_file.h"
#include "clipboard/png_payload_decode.h"

namespace qv::clipboard {
namespace {

// One byte past the payload cap: holding that many bytes proves the file is too large.
constexpr uint64_t kReadLimit = kMaxPayloadBytes + 1;

void write_ack(std::FILE* out, const Uuid& id, std::optional<Category> failure) {
  std::string line = ack_line(id, failure);
  // The stream lock keeps the line whole against other writers to out; write and flush errors are
  // ignored.
  flockfile(out);
  (void)std::fwrite(line.data(), 1, line.size(), out);
  (void)std::fflush(out);
  funlockfile(out);
}

// Removes the payload file when the child leaves after emptying it.
struct PayloadGuard {
  // References held by the guard: it must not outlive the arguments or temp_dir.
  const HelperArgs& args;
  const std::filesystem::path& temp_dir;
  // Set only after a successful scrub, so an unscrubbed file is never removed by the guard.
  bool armed = false;
  ~PayloadGuard() {
    if (armed) (void)remove_payload_file(args.png_path, temp_dir, args.operation_id, args.identity);
  }
};

struct Fd {
  int fd = -1;
  ~Fd() { close(); }
  // close() resets fd to -1, so an explicit early close followed by the destructor closes only
  // once.
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Refused command line: tidy up what can be proven to be ours, report when
// an operation id is known.
int failure_exit(const std::vector<std::string>& args, const std::filesystem::path& temp_dir, Category category,
                 std::FILE* out) {
  auto first = first_helper_values(args);
  // Clean-up happens only when all three values are present and the path passes check_payload_path
  // for that id. The file is removed only after it has been scrubbed.
  if (first.png_path && first.operation_id && first.identity &&
      check_payload_path(*first.png_path, temp_dir, *first.operation_id, false).ok()) {
    if (scrub_payload_by_path(*first.png_path, temp_dir, *first.operation_id, *first.identity).ok())
      (void)remove_payload_file(*first.png_path, temp_dir, *first.operation_id, *first.identity);
  }
  if (first.operation_id) write_ack(out, *first.operation_id, category);
  return 1;
}

Result<std::vector<uint8_t>, Category> read_limited(int fd, uint64_t size) {
  std::vector<uint8_t> buffer;
  try {
    // The buffer starts one byte past the checked size, so a file longer than it was at check time
    // is noticed. If the allocation fails, the payload is refused.
    buffer.resize(size_t(size) + 1);
  } catch (...) {
    return Err{Category::InvalidPayload};
  }
  size_t done = 0;
  for (;;) {
    if (done == buffer.size()) {
      if (done >= kReadLimit) break;
      // A full buffer doubles, capped at kReadLimit. For example, size 100 gives 101 bytes, and if
      // all 101 fill, the buffer grows to 202.
      buffer.resize(std::min<size_t>(buffer.size() * 2, kReadLimit));
    }
    ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
    // An interrupted read is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Err{Category::InvalidPayload};
    if (n == 0) break;
    done += size_t(n);
  }
  // Reaching kReadLimit means the file is over the cap.
  if (done >= kReadLimit) return Err{Category::InvalidPayload};
  buffer.resize(done);
  return buffer;
}

Result<void, Category> deliver(const HelperArgs& args, const std::filesystem::path& temp_dir,
                               const PathMetadata& checked, ImageClipboard& clipboard, PayloadGuard& guard) {
  Fd file{open_payload(args.png_path, /*writable=*/true)};
  if (file.fd < 0) return Err{Category::PermissionDenied};
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return Err{Category::PermissionDenied};
  // The open file must be a regular file whose size and permission bits match the path check, and
  // whose device and inode equal the identity given on the command line.
  if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) != checked.size ||
      (st.st_mode & 07777) != (checked.mode & 07777) ||
      PayloadIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)} != args.identity)
    return Err{Category::InvalidPayload};
  auto bytes = read_limited(file.fd, checked.size);
  if (!bytes.ok()) return Err{bytes.error()};
  auto decoded = decode_payload_png(*bytes);
  // The file is scrubbed even when decoding failed, and only then is the guard armed. If the scrub
  // fails, the file stays and PermissionDenied is reported.
  if (!scrub_payload_by_fd(file.fd, args.identity).ok()) return Err{Category::PermissionDenied};
  guard.armed = true;
  if (!decoded) return Err{Category::InvalidPayload};
  // A removal error is reported with the category remove_payload_file gives.
  if (auto removed = remove_payload_file(args.png_path, temp_dir, args.operation_id, args.identity); !removed.ok())
    return Err{removed.error()};
  // Nothing of the file is needed any more; the clipboard owner must not
  // inherit the descriptor.
  file.close();
  // Any failure from the clipboard is reported as NativeFailure.
  if (!clipboard.put(std::move(*decoded), std::move(*bytes)).ok()) return Err{Category::NativeFailure};
  return {};
}

}  // namespace

int run_helper_child(const std::vector<std::string>& args, const std::filesystem::path& temp_dir,
                     ImageClipboard& clipboard, std::FILE* out) {
  auto scanned = scan_helper_args(args);
  if (!scanned.ok()) return failure_exit(args, temp_dir, scanned.error(), out);
  const HelperArgs& a = *scanned;
  // This first check runs before the guard exists; its failure goes through failure_exit's own
  // clean-up.
  if (auto first = check_payload_path(a.png_path, temp_dir, a.operation_id, false); !first.ok())
    return failure_exit(args, temp_dir, first.error(), out);
  std::optional<Category> failure;
  {
    PayloadGuard guard{a, temp_dir};
    // The second check supplies the metadata that deliver compares against. On failure the Ack is
    // written here, and the unarmed guard leaves the file in place.
    auto checked = check_payload_path(a.png_path, temp_dir, a.operation_id, false);
    if (!checked.ok()) {
      write_ack(out, a.operation_id, checked.error());
      return 1;
    }
    auto delivered = deliver(a, temp_dir, *checked, clipboard, guard);
    if (!delivered.ok()) failure = delivered.error();
  }
  write_ack(out, a.operation_id, failure);
  return failure ? 1 : 0;
}

}  // namespace qv::clipboard
