#pragma once
// The upload history file, "upload-history.json" in the local data folder:
// newest record first, at most 50. Every call works on the file; one lock
// keeps an add and a clear from interleaving, and an add never truncates the
// file in place.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "upload/upload_record.h"

namespace qv::upload {

inline constexpr const char* kHistoryFile = "upload-history.json";
inline constexpr size_t kHistoryLimit = 50;

// The records of a history text, or nullopt when the text breaks the rules
// (then the whole file counts as empty).
std::optional<std::vector<UploadRecord>> read_history_text(std::string_view text);
// The pretty form written to the file, without a final line break.
Result<std::string> write_history_text(const std::vector<UploadRecord>& records);

// data_dir is the folder lookup, e.g. platform::app_local_data_dir(); the
// folder is created when missing.
using DataDir = std::function<Result<std::filesystem::path>()>;

Result<std::vector<UploadRecord>> get_upload_history(const DataDir& data_dir);
// now_seconds names the kept copy of a malformed file.
Status add_upload_history(const DataDir& data_dir, const UploadRecord& record, uint64_t now_seconds);
Status clear_upload_history(const DataDir& data_dir);

}  // namespace qv::upload
