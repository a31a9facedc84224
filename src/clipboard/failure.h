#pragma once
// The failure vocabulary of clipboard copies: thirteen categories, the error
// object every clipboard command answers with, the progress event's payload
// and the detail text of the clipboard trace lines.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/uuid.h"

namespace qv::clipboard {

// The order is the numbering wherever a category is stored compactly.
enum class Category : uint8_t {
  InvalidOperationId,
  InvalidPayload,
  PermissionDenied,
  Unsupported,
  SpawnFailed,
  NativeFailure,
  UnexpectedEof,
  WrongOperationId,
  TimedOut,
  Shutdown,
  ReapFailed,
  Busy,
  Internal,
};

std::string_view category_name(Category c);
std::optional<Category> category_from_name(std::string_view text);  // exact, case-sensitive
bool category_retryable(Category c);

struct ClipboardOperationError {
  Category category = Category::Internal;
  std::optional<Uuid> operation_id;
  bool retryable = false;
  bool delivery_acknowledged = false;

  static ClipboardOperationError make(Category c, std::optional<Uuid> id = std::nullopt);
  // The child had already reported the image delivered: never worth a retry.
  ClipboardOperationError& acknowledged();
  Json to_json() const;
};

struct ClipboardCopyResult {
  Uuid operation_id;
  uint64_t duration_ms = 0;
  Json to_json() const;
};

inline constexpr const char* kProgressEvent = "clipboard-progress";
Json progress_payload(const Uuid& id, uint64_t elapsed_ms);

// Whole milliseconds, truncated.
uint64_t whole_millis(std::chrono::nanoseconds d);

// "phase=<p> duration_ms=<n>[ operation_id=<id>][ category=<c>]"
std::string trace_detail(std::string_view phase, uint64_t duration_ms, const std::optional<Uuid>& id,
                         std::optional<Category> category);

}  // namespace qv::clipboard
