#pragma once
// How a stitched PNG leaves the core: inline as a data URL when small, else
// as a private file in the temporary folder that the page reads through the
// asset scope and then asks us to delete.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "recording/scroll_services.h"

namespace qv::recording {

struct HandOver {
  std::string text;                 // the stop's reply
  std::optional<std::string> file;  // the file written for the reply, if any
};

// A file that is written but cannot be handed out is deleted again.
Result<HandOver> hand_over_png(const ScrollServices& services, const std::vector<uint8_t>& png);

// Whether the path names one of our result files directly in the folder:
// absolute, no "." or ".." component, and a name of our pattern.
bool is_managed_result_path(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace qv::recording
