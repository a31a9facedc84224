#pragma once
// The program file as it was named when the process started. Once an update
// renames a new file over it, /proc/self/exe names the old, deleted image, so
// a restart or a login entry must use this path to reach the new one.

#include <filesystem>

namespace qv {

// Empty when the link could not be read.
const std::filesystem::path& start_executable();

}  // namespace qv
