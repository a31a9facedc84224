#pragma once
// Files the user picked in an open dialog during this run of the program.
// Pages may read exactly these through the asset protocol (as each file
// resolved when it was picked), never their folders.

#include <filesystem>
#include <mutex>
#include <set>

namespace qv::shell {

class ChosenFiles {
 public:
  // Keeps the canonical path of a regular file; anything else is ignored.
  void allow(const std::filesystem::path& file);
  bool contains(const std::filesystem::path& canonical) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
};

// The one list of the process: dialogs add to it, the asset protocol reads it.
ChosenFiles& chosen_files();

}  // namespace qv::shell
