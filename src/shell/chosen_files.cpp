/*
 * Keeps a process-wide set of canonical paths to files the user picked, guarded by a mutex.
 */
#include "shell/chosen_files.h"

namespace qv::shell {

void ChosenFiles::allow(const std::filesystem::path& file) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(file, ec);
  // Paths that do not resolve, or that are not regular files, are dropped silently.
  if (ec || !std::filesystem::is_regular_file(canonical, ec)) return;
  std::lock_guard lock(mutex_);
  files_.insert(canonical);
}

bool ChosenFiles::contains(const std::filesystem::path& canonical) const {
  std::lock_guard lock(mutex_);
  // The match is exact and nothing is resolved here, so the caller must pass a canonical path.
  return files_.count(canonical) > 0;
}

ChosenFiles& chosen_files() {
  static ChosenFiles files;
  return files;
}

}  // namespace qv::shell
