#pragma once
// The XDG autostart entry that starts the application at login:
// <config home>/autostart/app.quorvane.desktop.

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::plugins {

inline constexpr const char* kAutostartFileName = "app.quorvane.desktop";

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that is unset or
// not absolute.
std::filesystem::path default_autostart_dir();

// One argument quoted for an Exec line (Desktop Entry rules: reserved
// characters force double quotes, inside which " ` $ \ are escaped, and the
// value-level escaping doubles every backslash; % becomes %%).
Result<std::string> quote_exec_argument(const std::string& arg);

// The whole file.
Result<std::string> autostart_entry_text(const std::string& app_name, const std::string& executable,
                                         const std::vector<std::string>& args);

// Whether an entry's text starts the program: Hidden=true or
// X-GNOME-Autostart-enabled=false in [Desktop Entry] turn it off.
bool autostart_entry_enabled(const std::string& text);

class AutostartEntry {
 public:
  AutostartEntry(std::filesystem::path directory, std::string app_name, std::string executable,
                 std::vector<std::string> args);
  Status enable() const;
  Status disable() const;
  Result<bool> is_enabled() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path path_;
  std::string app_name_;
  std::string executable_;
  std::vector<std::string> args_;
};

// The program file as named when the process started.
std::string current_executable();

}  // namespace qv::plugins
