#pragma once
// The clipboard-helper child: proves the payload file is the core's own,
// reads, empties and deletes it, puts the image on the clipboard and reports
// one Ack line. Answers the exit code (0 only after "ready").

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "clipboard/image_clipboard.h"

namespace qv::clipboard {

int run_helper_child(const std::vector<std::string>& args, const std::filesystem::path& temp_dir,
                     ImageClipboard& clipboard, std::FILE* out);

}  // namespace qv::clipboard
