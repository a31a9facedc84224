#pragma once
// Start-up removal of clipboard payload files that earlier runs left in the
// private temporary directory.

#include <chrono>
#include <filesystem>
#include <optional>

#include "base/uuid.h"

namespace qv::app {

inline constexpr const char* kClipboardPayloadPrefix = "quorvane-clipboard-";

// The UUID in a payload file's name when the path names one: its parent is
// temp_dir (compared component by component) and its name is valid UTF-8 of
// the form "quorvane-clipboard-" + 36-character hyphenated UUID + "-" + at
// least one more character.
std::optional<Uuid> is_clipboard_payload_file(const std::filesystem::path& path,
                                              const std::filesystem::path& temp_dir);

// Deletes every plain payload file (never a directory or a link) in temp_dir
// whose last write lies at least 24 hours before now; a time stamp in the
// future keeps the file. Every failure only skips that entry.
void sweep_stale_clipboard_payloads(const std::filesystem::path& temp_dir,
                                    std::chrono::system_clock::time_point now);

// The same over the process's private temporary directory with the current
// time; does nothing when that directory is not usable.
void sweep_stale_clipboard_payloads();

}  // namespace qv::app
