#pragma once
// "startup-config.json": the start-minimized flag mirrored from the main page's
// settings so the core knows it before any page has loaded.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/request.h"

namespace qv::app {

inline constexpr const char* kStartupConfigFile = "startup-config.json";

struct StartupConfig {
  bool start_minimized = false;
};

// One JSON object; "start_minimized" must be a boolean and may appear once,
// other keys are ignored; trailing text or any other shape is invalid.
Result<StartupConfig> read_startup_config(std::string_view text);

// The file's path in the given data folder, creating the folder.
Result<std::filesystem::path> startup_config_path(const Result<std::filesystem::path>& data_dir);
Result<std::filesystem::path> startup_config_path();

// The file's exact text: three LF-separated lines, no line end after the last.
std::string startup_config_text(const StartupConfig& config);

// Replaces the file in the given data folder (created when missing) as a
// whole: readers see the old or the new text, never a part.
Status write_startup_config_in(const Result<std::filesystem::path>& data_dir, const StartupConfig& config);

// Command arm of set_start_minimized (asynchronous): { value: bool } -> null.
void set_start_minimized_arm(shell::Request& request);

// The stored flag; false on every failure.
bool read_start_minimized_in(const Result<std::filesystem::path>& data_dir);
bool read_start_minimized();

}  // namespace qv::app
