#include "app/payload_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/paths.h"

namespace qv::app {
namespace fs = std::filesystem;
namespace {

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

bool is_hyphenated_uuid_text(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
  }
  return true;
}

std::optional<Uuid> payload_name_uuid(std::string_view name) {
  constexpr size_t prefix_len = std::char_traits<char>::length(kClipboardPayloadPrefix);
  if (name.size() < prefix_len + 36 + 2 || !valid_utf8(name)) return std::nullopt;
  if (name.substr(0, prefix_len) != kClipboardPayloadPrefix) return std::nullopt;
  std::string_view id = name.substr(prefix_len, 36);
  if (!is_hyphenated_uuid_text(id) || name[prefix_len + 36] != '-') return std::nullopt;
  return Uuid::parse(id);
}

}  // namespace

std::optional<Uuid> is_clipboard_payload_file(const fs::path& path, const fs::path& temp_dir) {
  if (path.parent_path() != temp_dir) return std::nullopt;
  return payload_name_uuid(path.filename().string());
}

void sweep_stale_clipboard_payloads(const fs::path& temp_dir, std::chrono::system_clock::time_point now) {
  int dir_fd = ::open(temp_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir_fd < 0) return;
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return;
  }
  const auto day = std::chrono::hours(24);
  while (struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!is_clipboard_payload_file(temp_dir / name, temp_dir)) continue;
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) continue;  // directories, links, devices stay
    auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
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
