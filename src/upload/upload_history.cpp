/*
 * Keeps the upload records as a JSON file in the data folder and offers read, add and clear on it.
 * A read treats a missing file as an empty history, and valid UTF-8 that breaks the format as
 * empty too. An add reads the file, puts the new record first, trims the list to the limit and
 * writes the whole file again with mode 0600. A malformed old file is first copied aside. Add and
 * clear both hold one process-wide mutex for their whole run.
 */
#include "upload/upload_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "net/text_decode.h"
#include "platform/paths.h"
#include "plugins/atomic_file.h"
#include "upload/strict_json.h"

namespace qv::upload {
namespace fs = std::filesystem;
namespace {

// Deletion links are capabilities: the file is the user's alone.
constexpr int kFileMode = 0600;

// A function-local static, so there is one lock for the process, built on first use.
std::mutex& history_lock() {
  static std::mutex m;
  return m;
}

// Asks the DataDir callback for the folder and creates it with its parents; a folder that already
// exists is not an error. Either failure comes back as an Err with its own prefix.
Result<fs::path> history_path(const DataDir& data_dir) {
  auto dir = data_dir();
  if (!dir.ok()) return Err{"No app data dir: " + dir.error()};
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return Err{"Failed to create data dir: " + ec.message()};
  return *dir / kHistoryFile;
}

// Any failing stat counts as absent, not only a missing file. stat follows a symbolic link to its
// target.
bool path_exists(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// The whole file, or the system's description of why it cannot be read.
Result<std::string> read_file(const fs::path& path) {
  // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err{std::string(std::strerror(errno))};
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved before close, which may overwrite it.
      int err = errno;
      ::close(fd);
      return Err{std::string(std::strerror(err))};
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// The text counts as valid when net::utf8_lossy hands it back unchanged.
bool valid_utf8(std::string_view text) { return net::utf8_lossy(text) == text; }

// A malformed history is kept beside the new one, so a hand edit gone wrong
// loses nothing.
void keep_malformed(const fs::path& path, const std::string& text, uint64_t now_seconds) {
  // With now_seconds 1000 the copy is tried as "<path>.bad-1000", then "<path>.bad-1000-2", and so
  // on up to "-99".
  std::string base = path.string() + ".bad-" + std::to_string(now_seconds);
  for (int n = 1; n < 100; ++n) {
    fs::path target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    // O_EXCL never overwrites an earlier copy, and EEXIST moves on to the next name. O_NOFOLLOW
    // refuses a symbolic link at the name. Any other error ends the attempt without a copy.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    // Loops over partial writes and retries on EINTR; a failed or zero-length write stops the
    // copy.
    size_t off = 0;
    while (off < text.size()) {
      ssize_t w = ::write(fd, text.data() + off, text.size() - off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      off += static_cast<size_t>(w);
    }
    ::fsync(fd);
    ::close(fd);
    return;
  }
}

}  // namespace

std::optional<std::vector<UploadRecord>> read_history_text(std::string_view text) {
  auto listed = [](std::string_view path, std::string_view key) {
    if (path.empty()) return key == "records";
    if (path == "/records/*") return key == "url" || key == "delete_hash" || key == "provider" || key == "timestamp";
    return false;
  };
  auto value = parse_strict_json(text, listed);
  // Each shape error gives nullopt for the whole text: not an object, "records" missing or not an
  // array, or any single record that fails to read. No partial list is ever returned.
  if (!value || !value->is_object()) return std::nullopt;
  auto records = value->find("records");
  if (records == value->end() || !records->is_array()) return std::nullopt;
  std::vector<UploadRecord> out;
  out.reserve(records->size());
  for (const auto& item : *records) {
    auto r = command::read_json<UploadRecord>(item);
    if (!r.ok()) return std::nullopt;
    out.push_back(std::move(r).value());
  }
  return out;
}

Result<std::string> write_history_text(const std::vector<UploadRecord>& records) {
  Json list = Json::array();
  for (const auto& r : records) list.push_back(to_json(r));
  Json file = Json::object();
  file["records"] = std::move(list);
  // Json::dump throws on a string that is not valid UTF-8, for example a url with a stray byte.
  // That exception is turned into an Err here.
  try {
    return file.dump(2);
  } catch (const std::exception& e) {
    return Err{"Failed to serialize: " + std::string(e.what())};
  }
}

Result<std::vector<UploadRecord>> get_upload_history(const DataDir& data_dir) {
  auto path = history_path(data_dir);
  if (!path.ok()) return Err{path.error()};
  // A missing file is an empty history, not an error.
  if (!path_exists(*path)) return std::vector<UploadRecord>{};
  auto text = read_file(*path);
  if (!text.ok()) return Err{"Failed to read history: " + text.error()};
  // Invalid UTF-8 is an error here, while valid text that breaks the format falls to value_or and
  // reads as empty.
  if (!valid_utf8(*text)) return Err{std::string("Failed to read history: stream did not contain valid UTF-8")};
  return read_history_text(*text).value_or(std::vector<UploadRecord>{});
}

Status add_upload_history(const DataDir& data_dir, const UploadRecord& record, uint64_t now_seconds) {
  // The read, change and write all happen under the lock, so two adds cannot read the same old
  // list and drop one of the new records.
  std::lock_guard lock(history_lock());
  auto path = history_path(data_dir);
  if (!path.ok()) return Err{path.error()};
  std::vector<UploadRecord> records;
  if (path_exists(*path)) {
    // A history that is there but cannot be read is never overwritten.
    auto text = read_file(*path);
    if (!text.ok()) return Err{"Failed to write history: " + text.error()};
    // Invalid UTF-8 and a broken format are handled alike: the old text is kept aside and the
    // history starts again with only the new record. A failed read stops the add instead.
    auto read = valid_utf8(*text) ? read_history_text(*text) : std::nullopt;
    if (read) records = std::move(*read);
    else keep_malformed(*path, *text, now_seconds);
  }
  // Newest first. With 50 records already stored, the 51st is cut from the end, so the oldest
  // goes.
  records.insert(records.begin(), record);
  if (records.size() > kHistoryLimit) records.resize(kHistoryLimit);
  auto text = write_history_text(records);
  if (!text.ok()) return Err{text.error()};
  auto written = plugins::write_file_atomically(*path, *text, kFileMode);
  if (!written.ok()) return Err{"Failed to write history: " + written.error()};
  return {};
}

Status clear_upload_history(const DataDir& data_dir) {
  std::lock_guard lock(history_lock());
  auto path = history_path(data_dir);
  if (!path.ok()) return Err{path.error()};
  // With no file, clearing succeeds and does nothing.
  if (!path_exists(*path)) return {};
  if (::unlink(path->c_str()) != 0) return Err{"Failed to clear history: " + std::string(std::strerror(errno))};
  return {};
}

}  // namespace qv::upload
