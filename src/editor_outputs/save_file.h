#pragma once
// Writing an exported image to a path the page composed. The bytes go to an
// unnamed file in the target folder that is linked into place only once it is
// complete and flushed, so a failed or interrupted save never leaves a
// half-written file and an existing file stays whole until the new one is.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/result.h"

namespace qv::editor_outputs {

inline constexpr std::size_t kMaxSaveBytes = 52'428'800;  // 50 MiB

struct SaveOptions {
  // Never replace: the first free name of base, base_2, base_3 ... is taken,
  // each claimed atomically, and the reply names the file written.
  bool no_replace = false;
};

// The write call, replaceable so tests can fail a save midway.
using WriteFn = std::function<ssize_t(int fd, const uint8_t* data, std::size_t size)>;

// Answers the canonical folder joined with the file name (or the free name
// taken), or the failure text of the first step that failed.
Result<std::string> save_file(const std::string& path, std::span<const uint8_t> data, const SaveOptions& options = {},
                              const WriteFn& write = nullptr);

// "File size (N MB) exceeds maximum allowed (50 MB)" when the size is over the limit.
std::string oversize_text(std::size_t bytes);

}  // namespace qv::editor_outputs
