#pragma once
// The one failure of the quick-markup completions: a category the page
// branches on ("session" for the coordinator's refusals, else the clipboard
// failure's), the operation, and whether a retry or a recovery is possible.

#include <optional>
#include <string>

#include "base/json.h"
#include "base/uuid.h"
#include "clipboard/failure.h"

namespace qv::capture {

struct QuickMarkupFinalizeError {
  std::string category = "session";
  std::optional<Uuid> operation_id;
  bool retryable = false;
  bool session_locked = false;

  static QuickMarkupFinalizeError session(std::optional<Uuid> operation_id, bool session_locked);
  static QuickMarkupFinalizeError clipboard(const clipboard::ClipboardOperationError& e, bool rolled_back);
  // {"category", "operationId", "retryable", "sessionLocked"}
  Json to_json() const;
  bool operator==(const QuickMarkupFinalizeError&) const = default;
};

}  // namespace qv::capture
