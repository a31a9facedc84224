/*
 * Names tray icon files after a process id and deletes the ones left by processes that have ended.
 * A file goes only when its name is exactly the prefix, a positive decimal pid and the suffix, it
 * is a regular file and not a link, and no process with that pid runs.
 */
#include "platform/tray_icon_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace qv::platform {
namespace {

constexpr std::string_view kPrefix = "quorvane-tray-";
constexpr std::string_view kSuffix = ".png";

// Signal 0 only probes; EPERM means the process exists under another user, so it still counts as
// running.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string tray_icon_name(pid_t pid) { return std::string(kPrefix) + std::to_string(pid); }

void sweep_stale_tray_icons(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error_code form means a missing folder just yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
      continue;
    std::string_view digits(name.data() + kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    pid_t pid = 0;
    auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (err != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec) || process_runs(pid)) continue;
    (void)::unlink(entry.path().c_str());
  }
}

}  // namespace qv::platform
