#pragma once
#include <filesystem>

#include "base/result.h"

namespace qv::plugins {

// A folder only this user can enter: $XDG_RUNTIME_DIR when it is ours and
// private, else <temp>/quorvane-<uid>, created 0700 and checked (a real
// folder, not a link, owned by us, no access for others).
Result<std::filesystem::path> private_runtime_dir();

}  // namespace qv::plugins
