/*
 * Builds, writes, removes and reads the XDG autostart desktop entry. autostart_entry_text quotes
 * each Exec argument with quote_exec_argument and escapes string values; AutostartEntry::enable
 * writes the result with write_file_atomically after creating the folder, and is_enabled reads it
 * back through autostart_entry_enabled. A missing file means disabled, and disabling a missing
 * file succeeds.
 */
#include "plugins/autostart_entry.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/start_executable.h"
#include "plugins/atomic_file.h"

namespace qv::plugins {
namespace fs = std::filesystem;

// A relative XDG_CONFIG_HOME is ignored; HOME must be absolute too, else the password database is
// asked, and if that fails base stays empty and the result is the relative path .config/autostart.
fs::path default_autostart_dir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return fs::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  std::string base = home && home[0] == '/' ? home : "";
  if (base.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) base = pw->pw_dir;
  }
  return fs::path(base) / ".config" / "autostart";
}

Result<std::string> quote_exec_argument(const std::string& arg) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // Line feeds and carriage returns are refused outright, so the newline in kReserved never
  // decides quoting.
  if (arg.find_first_of("\n\r") != std::string::npos)
    return Err{std::string("A line break cannot be part of a login command")};
  // Example: a b"c needs quotes for its space, becomes a b\"c after the first pass and "a b\\"c"
  // once backslashes double; 50% has no reserved character and becomes 50%% unquoted.
  bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  std::string inner;
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) inner += '\\';
    inner += c;
  }
  std::string out;
  if (quote) out += '"';
  for (char c : inner) {
    if (c == '\\') out += "\\\\";
    else if (c == '%') out += "%%";
    else out += c;
  }
  if (quote) out += '"';
  return out;
}

namespace {

// Escapes a Name or Comment value: backslash, newline and carriage return become two-character
// sequences, so the value stays on one line.
std::string string_value(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Strips spaces, tabs and carriage returns at both ends; an all-blank string gives an empty one.
std::string trim(std::string s) {
  auto b = s.find_first_not_of(" \t\r");
  auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// Fails on the first argument that cannot be quoted, the executable included.
Result<std::string> autostart_entry_text(const std::string& app_name, const std::string& executable,
                                         const std::vector<std::string>& args) {
  auto exec = quote_exec_argument(executable);
  if (!exec.ok()) return exec;
  std::string line = *exec;
  for (const auto& a : args) {
    auto q = quote_exec_argument(a);
    if (!q.ok()) return q;
    line += ' ' + *q;
  }
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=" + string_value(app_name) + "\n";
  text += "Comment=Starts " + string_value(app_name) + " at login\n";
  text += "Exec=" + line + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

// Enabled by default; only key lines inside [Desktop Entry] count, other groups, comments and
// lines without = are skipped, and values compare exactly, so Hidden=True does not disable.
bool autostart_entry_enabled(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  bool in_entry = false;
  bool enabled = true;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    if (key == "Hidden" && value == "true") enabled = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") enabled = false;
  }
  return enabled;
}

// path_ is built from directory_ after the move; that holds because directory_ is declared before
// path_.
AutostartEntry::AutostartEntry(fs::path directory, std::string app_name, std::string executable,
                               std::vector<std::string> args)
    : directory_(std::move(directory)),
      path_(directory_ / kAutostartFileName),
      app_name_(std::move(app_name)),
      executable_(std::move(executable)),
      args_(std::move(args)) {}

Status AutostartEntry::enable() const {
  // An empty executable is refused before anything is written.
  if (executable_.empty()) return Err{std::string("Failed to enable start at login: the program path is unknown")};
  auto text = autostart_entry_text(app_name_, executable_, args_);
  if (!text.ok()) return Err{"Failed to enable start at login: " + text.error()};
  std::error_code ec;
  // An existing folder is not an error; create_directories reports only real failures through ec.
  fs::create_directories(directory_, ec);
  if (ec) return Err{"Failed to enable start at login: " + directory_.string() + ": " + ec.message()};
  // Mode 0644 through a temporary file in the same folder, so the entry is replaced whole.
  auto written = write_file_atomically(path_, *text, 0644);
  if (!written.ok()) return Err{"Failed to enable start at login: " + written.error()};
  return {};
}

Status AutostartEntry::disable() const {
  // A file that is already absent counts as a successful disable.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
    return Err{"Failed to disable start at login: " + path_.string() + ": " + std::strerror(errno)};
  return {};
}

Result<bool> AutostartEntry::is_enabled() const {
  // O_NOFOLLOW fails on a symlink instead of reading its target, and O_NONBLOCK keeps a FIFO at
  // the path from blocking the open.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // No file, or a path component that is not a folder, means not enabled.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return Err{"Failed to read the login entry: " + path_.string() + ": " + std::strerror(errno)};
  }
  // Reading stops once at least 1 MiB is held, so the text stays under 1 MiB plus one 4096-byte
  // chunk; a read error ends reading with what was read so far.
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (1u << 20)) text.append(buf, size_t(n));
  ::close(fd);
  return autostart_entry_enabled(text);
}

// The start executable's path as a string.
std::string current_executable() { return start_executable().string(); }

}  // namespace qv::plugins
