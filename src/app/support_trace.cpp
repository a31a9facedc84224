/*
 * Appends one tab-separated line per event to a size-limited support log in the local data folder.
 * append_support_trace_in does the whole sequence under one process-wide mutex: create the folder,
 * open the file without following links, check that it is a regular file, tighten its mode, empty
 * it once past the limit, then write the line in full. append_support_trace_event binds it to the
 * app data folder and the system clock. The shortcut helper runs it on the blocking pool and
 * discards the result. The command arm answers with the log path or the error text.
 */
#include "app/support_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "app/identity.h"
#include "command/command.h"
#include "platform/paths.h"
#include "shell/app.h"

namespace qv::app {
namespace fs = std::filesystem;

std::string sanitize_trace_field(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Line ends and tabs would split a record or shift its fields, so each becomes a space.
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return out;
}

std::string format_trace_line(int64_t unix_ms, std::string_view event, std::string_view detail) {
  // A clock before the epoch is clamped, so -5 ms is written as "0".
  std::string line = std::to_string(unix_ms < 0 ? 0 : unix_ms);
  line.append("\t").append(kVersion).append("\t").append(kTraceFormat).append("\t");
  line.append(sanitize_trace_field(event)).append("\t").append(sanitize_trace_field(detail)).append("\n");
  return line;
}

namespace {

std::mutex& trace_lock() {
  static std::mutex lock;
  return lock;
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

Result<fs::path> append_support_trace_in(const Result<fs::path>& folder, Clock& clock, std::string_view event,
                                         const std::optional<std::string>& detail) {
  // The lock is taken before any file step, so the size check, the truncation and the write of one
  // line never interleave with another append in this process.
  std::lock_guard lock(trace_lock());
  if (!folder.ok()) return Err{"Failed to resolve support trace directory: " + folder.error()};
  if (auto made = platform::create_dirs_0700(*folder); !made.ok())
    return Err{"Failed to create support trace directory: " + made.error()};

  fs::path path = *folder / kSupportTraceFile;
  const int64_t now_ms = unix_millis(clock);
  // The log holds what the user did: readable by this user only, and never
  // written through a link someone placed under its name.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Err{"Failed to open support trace: " + errno_text()};
  struct stat st {};
  // O_NOFOLLOW refuses a link at the final name. fstat then refuses a directory, a FIFO or any
  // other non-regular file that opened anyway.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Err{std::string("Failed to open support trace: not a regular file")};
  }
  // Clears group and other permission bits. A failure of fchmod is ignored and the append goes on.
  if ((st.st_mode & 077) != 0) (void)::fchmod(fd, 0600);  // written by an older build
  // The log is emptied only when it is strictly larger than 524288 bytes; a file of exactly that
  // size is kept. After ftruncate, O_APPEND writes land at the new end, offset 0.
  if (static_cast<uintmax_t>(st.st_size) > kSupportTraceLimit && ::ftruncate(fd, 0) != 0) {
    std::string cause = errno_text();
    ::close(fd);
    return Err{"Failed to rotate support trace: " + cause};
  }
  const std::string line = format_trace_line(now_ms, event, detail.value_or(""));
  size_t done = 0;
  // Loops over partial writes and retries on EINTR. A zero-byte write counts as failure so the
  // loop cannot spin forever.
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string cause = n < 0 ? errno_text() : "short write";
      ::close(fd);
      return Err{"Failed to write support trace: " + cause};
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

Result<fs::path> append_support_trace_event(std::string_view event, const std::optional<std::string>& detail) {
  return append_support_trace_in(platform::app_local_data_dir(), system_clock(), event, detail);
}

void trace_shortcut_emitted(shell::App& app, const std::string& event_name) {
  // event_name is captured by copy because the task outlives the caller. The append's result is
  // dropped.
  app.runtime().spawn_blocking([event_name] { (void)append_support_trace_event("shortcut.emitted", event_name); });
}

void write_support_trace_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(event, args.get<std::string>("event"));
  QV_ARG(detail, args.optional<std::string>("detail"));
  // An exception from the append becomes a rejection, so the request is always answered.
  try {
    auto path = append_support_trace_event(event, detail);
    if (path.ok()) {
      request.responder.resolve_string(path->string());
    } else {
      request.responder.reject(Json(path.error()));
    }
  } catch (const std::exception& e) {
    request.responder.reject(Json(std::string("Support trace worker failed: ") + e.what()));
  }
}

}  // namespace qv::app
