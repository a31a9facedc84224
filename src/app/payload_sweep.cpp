/*
 * Deletes day-old clipboard payload files from the private temp directory, through one opened
 * directory descriptor, so every name is checked and removed relative to that same directory.
 */
#include "app/payload_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clipboard/payload_file.h"
#include "platform/paths.h"

namespace qv::app {
namespace fs = std::filesystem;

std::optional<Uuid> is_clipboard_payload_file(const fs::path& path, const fs::path& temp_dir) {
  return clipboard::is_clipboard_payload_file(path, temp_dir);
}

void sweep_stale_clipboard_payloads(const fs::path& temp_dir, std::chrono::system_clock::time_point now) {
  // With O_NOFOLLOW, a temp directory that is itself a symlink fails to open, and the sweep ends
  // silently.
  int dir_fd = ::open(temp_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir_fd < 0) return;
  DIR* dir = ::fdopendir(dir_fd);
  // If fdopendir fails, the descriptor is still ours to close; once it succeeds, closedir closes
  // it.
  if (!dir) {
    ::close(dir_fd);
    return;
  }
  const auto day = std::chrono::hours(24);
  while (struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!is_clipboard_payload_file(temp_dir / name, temp_dir)) continue;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW stats a link itself, so S_ISREG rejects links.
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) continue;  // directories, links, devices stay
    auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // A file written 25 h ago is deleted and one written 23 h ago is kept; a future stamp also
    // keeps it.
    if (written > now) continue;
    if (now - written >= day) (void)::unlinkat(dir_fd, name, 0);
  }
  ::closedir(dir);
}

void sweep_stale_clipboard_payloads() {
  auto now = std::chrono::system_clock::now();
  auto dir = platform::private_temp_dir();
  if (!dir.ok()) return;
  sweep_stale_clipboard_payloads(*dir, now);
}

}  // namespace qv::app
