#pragma once
// The support-trace log: what a user can send us when a capture or the tray
// misbehaves. One TAB-separated line per step (Unix ms, version, format marker,
// event, detail); it is emptied once past 512 KiB so it never grows without
// bound. One lock orders every append of the process, so lines never mix.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "shell/request.h"

namespace qv::app {

inline constexpr const char* kSupportTraceFile = "quorvane-support-trace.log";
inline constexpr const char* kTraceFormat = "boundary-v1";
inline constexpr uintmax_t kSupportTraceLimit = 524288;

// Each CR, LF and TAB becomes one space.
std::string sanitize_trace_field(std::string_view text);

// "<ms>\t1.26.2\tboundary-v1\t<event>\t<detail>\n", both fields sanitised.
std::string format_trace_line(int64_t unix_ms, std::string_view event, std::string_view detail);

// Appends one line to the log in the given folder (created when missing).
// Answers the log's path, or an error text naming the step that failed.
Result<std::filesystem::path> append_support_trace_in(const Result<std::filesystem::path>& folder, Clock& clock,
                                                     std::string_view event,
                                                     const std::optional<std::string>& detail);

// The same in the application's local data folder with the system clock.
Result<std::filesystem::path> append_support_trace_event(std::string_view event,
                                                        const std::optional<std::string>& detail = std::nullopt);

// Blocking-pool task started after a global shortcut event was emitted.
void trace_shortcut_emitted(shell::App& app, const std::string& event_name);

// Command arm of write_support_trace (asynchronous).
void write_support_trace_arm(shell::Request& request);

}  // namespace qv::app
