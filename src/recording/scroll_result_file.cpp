/*
 * Hands a stitched PNG to the page and later deletes result files. hand_over_png returns a base64
 * data URL for PNGs below 20,000,000 bytes. Larger PNGs are written to a private file in the
 * temporary folder, and the file's path is returned behind "file_path:". Cleanup deletes only
 * paths that is_managed_result_path recognises as such files lying directly in that folder, and
 * clears the state's record of the path.
 */
#include "recording/scroll_result_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/utf8.h"
#include "image/base64.h"
#include "platform/paths.h"
#include "recording/scroll_capture.h"

namespace qv::recording {
namespace {

Status write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  // write can store fewer bytes than asked, so the loop continues from the new offset; EINTR is
  // retried.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err_text(std::strerror(errno));
    }
    done += size_t(n);
  }
  return {};
}

}  // namespace

std::filesystem::path scroll_result_path(const std::filesystem::path& folder, int64_t pid, int64_t unix_ms) {
  // A negative timestamp is written as 0.
  return folder / (std::string(kResultFilePrefix) + std::to_string(pid) + "-" + std::to_string(std::max<int64_t>(unix_ms, 0)) + ".png");
}

Result<HandOver> hand_over_png(const ScrollServices& services, const std::vector<uint8_t>& png) {
  // The limit applies to the raw PNG, not the encoded text: 19,999,999 bytes go inline, while
  // 20,000,000 bytes go to a file.
  if (png.size() < kInlineResultLimit) return HandOver{"data:image/png;base64," + image::base64_encode(png), {}};
  auto folder = services.temp_dir();
  if (!folder.ok()) return Err_text("Failed to write scroll capture temp file: " + folder.error());
  const auto path = scroll_result_path(*folder, services.process_id, unix_millis(*services.clock));
  auto fd = platform::create_private_file(path);
  if (!fd.ok()) return Err_text("Failed to write scroll capture temp file: " + fd.error());
  Status written = write_all(*fd, png);
  // A close error is reported only when the write itself succeeded, so the first error wins.
  if (::close(*fd) != 0 && written.ok()) written = Err_text(std::strerror(errno));
  if (!written.ok()) {
    ::unlink(path.c_str());
    return Err_text("Failed to write scroll capture temp file: " + written.error());
  }
  std::string text = path.string();
  // The path is handed to the page as text, so a path that is not valid UTF-8 is deleted and
  // rejected.
  if (!is_valid_utf8(text)) {
    ::unlink(path.c_str());
    return Err_text("Scroll capture temp path contains invalid UTF-8");
  }
  return HandOver{"file_path:" + text, text};
}

bool is_managed_result_path(const std::filesystem::path& folder, const std::filesystem::path& path) {
  if (!path.is_absolute()) return false;
  // Rejecting dot components makes the component-by-component comparison below enough to keep the
  // path inside the folder.
  for (const auto& part : path)
    if (part == "." || part == "..") return false;
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator of the folder
    if (p == path.end() || *p != *f) return false;
  }
  // Exactly one component, the file name, below the folder.
  if (p == path.end() || std::next(p) != path.end()) return false;
  const std::string name = p->string();
  // 24 is the length of kResultFilePrefix, so the name must at least contain the whole prefix.
  return is_valid_utf8(name) && name.size() >= 24 && name.starts_with(kResultFilePrefix) && name.ends_with(".png");
}

Status cleanup_scroll_capture_result(const ScrollServices& services, ScrollCaptureInner& state,
                                     const std::string& given) {
  std::string path = given;
  // 10 is the length of "file_path:".
  if (path.size() >= 10 && path.starts_with("file_path:")) path = path.substr(10);
  auto folder = services.temp_dir();
  if (!folder.ok() || !is_managed_result_path(*folder, path))
    return Err_text("Refusing to delete unmanaged scroll capture temp file");
  struct stat info {};
  // lstat checks for the entry without following a link. A missing file is not an error, and the
  // recorded path is still forgotten.
  if (::lstat(path.c_str(), &info) == 0) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      return Err_text(std::string("Failed to delete scroll capture temp file: ") + std::strerror(errno));
  }
  auto guard = state.mutex.lock();
  // On a poisoned lock the file is already deleted, but the recorded path is kept.
  if (guard.was_poisoned()) return Err_text("poisoned lock: another task failed inside");
  if (state.temp_path == path) state.temp_path.reset();
  return {};
}

}  // namespace qv::recording
