#pragma once
#include <filesystem>
#include <string>

#include "base/result.h"

namespace qv::plugins {

// Writes the file through a new temporary file in the same folder that is
// flushed and renamed over the target, so readers never see half a file.
Status write_file_atomically(const std::filesystem::path& path, const std::string& content, int mode);

}  // namespace qv::plugins
