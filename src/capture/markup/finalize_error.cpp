/*
 * Builds the two kinds of quick-markup failure and their JSON form. A clipboard failure is
 * retryable only when it was rolled back and is itself retryable, and it reports the session
 * locked exactly when it was not rolled back.
 */
#include "capture/markup/finalize_error.h"

namespace qv::capture {

QuickMarkupFinalizeError QuickMarkupFinalizeError::session(std::optional<Uuid> operation_id, bool session_locked) {
  return {"session", operation_id, false, session_locked};
}

QuickMarkupFinalizeError QuickMarkupFinalizeError::clipboard(const clipboard::ClipboardOperationError& e,
                                                             bool rolled_back) {
  return {std::string(clipboard::category_name(e.category)), e.operation_id, rolled_back && e.retryable, !rolled_back};
}

Json QuickMarkupFinalizeError::to_json() const {
  Json j = Json::object();
  j["category"] = category;
  // An absent operation id is written as JSON null.
  j["operationId"] = operation_id ? Json(operation_id->str()) : Json(nullptr);
  j["retryable"] = retryable;
  j["sessionLocked"] = session_locked;
  return j;
}

}  // namespace qv::capture
