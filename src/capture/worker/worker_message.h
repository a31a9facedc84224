#pragma once
// Failure texts of capture workers, shared by every capture command.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::capture {

inline constexpr std::string_view kWorkerStoppedBeforeStart = "capture worker stopped before start";
inline constexpr std::string_view kWorkerPanicked = "capture worker panicked";
inline constexpr std::string_view kWorkerFailed = "capture worker failed";
inline constexpr std::string_view kWorkerExitedWithoutResult = "capture worker exited without a result";

inline constexpr size_t kWorkerMessageLimit = 1024;

// The first at most 1024 bytes, cut back so that no UTF-8 character is split.
std::optional<std::string> bounded_worker_message(std::optional<std::string> message);

}  // namespace qv::capture
