#pragma once
// "startup-config.json": the start-minimized flag mirrored from the main page's
// settings so the core knows it before any page has loaded.

#include <filesystem>
#include <string_view>

#include "base/result.h"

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

// The stored flag; false on every failure.
bool read_start_minimized_in(const Result<std::filesystem::path>& data_dir);
bool read_start_minimized();

}  // namespace qv::app
