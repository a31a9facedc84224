/*
 * Maps each Category to its wire name and retry flag through one table indexed by the enum's
 * numeric value. It also builds the JSON shapes that clipboard commands answer with: the error
 * object, the success record and the progress payload. Durations are turned into truncated whole
 * milliseconds, and the trace detail text is composed here. The table rows must follow the enum's
 * order, since all three lookups convert directly between row index and enum value.
 */
#include "clipboard/failure.h"

#include <array>

namespace qv::clipboard {
namespace {

struct CategoryInfo {
  std::string_view name;
  bool retryable;
};

// Row i belongs to Category(i); reordering either the rows or the enum changes names and retry
// flags on the wire.
constexpr std::array<CategoryInfo, 13> kCategories{{
    {"invalidOperationId", false},
    {"invalidPayload", false},
    {"permissionDenied", true},
    {"unsupported", false},
    {"spawnFailed", false},
    {"nativeFailure", true},
    {"unexpectedEof", true},
    {"wrongOperationId", false},
    {"timedOut", true},
    {"shutdown", true},
    {"reapFailed", false},
    {"busy", false},
    {"internal", false},
}};

}  // namespace

std::string_view category_name(Category c) { return kCategories[size_t(c)].name; }
bool category_retryable(Category c) { return kCategories[size_t(c)].retryable; }

std::optional<Category> category_from_name(std::string_view text) {
  // A linear scan with an exact string comparison; a name that matches no row gives nullopt.
  for (size_t i = 0; i < kCategories.size(); ++i)
    if (kCategories[i].name == text) return Category(i);
  return std::nullopt;
}

ClipboardOperationError ClipboardOperationError::make(Category c, std::optional<Uuid> id) {
  // Retryability comes from the table, and delivery stays unacknowledged until acknowledged() is
  // called.
  return ClipboardOperationError{c, id, category_retryable(c), false};
}

ClipboardOperationError& ClipboardOperationError::acknowledged() {
  delivery_acknowledged = true;
  retryable = false;
  return *this;
}

Json ClipboardOperationError::to_json() const {
  Json j = Json::object();
  j["category"] = category_name(category);
  // JSON null when the error carries no id.
  j["operationId"] = operation_id ? Json(operation_id->str()) : Json(nullptr);
  j["retryable"] = retryable;
  j["deliveryAcknowledged"] = delivery_acknowledged;
  return j;
}

Json ClipboardCopyResult::to_json() const {
  Json j = Json::object();
  j["operationId"] = operation_id.str();
  j["phase"] = "ready";
  j["durationMs"] = duration_ms;
  return j;
}

Json progress_payload(const Uuid& id, uint64_t elapsed_ms) {
  Json j = Json::object();
  j["operationId"] = id.str();
  j["phase"] = "stillWorking";
  j["elapsedMs"] = elapsed_ms;
  return j;
}

uint64_t whole_millis(std::chrono::nanoseconds d) {
  // Zero or negative durations give 0.
  if (d.count() <= 0) return 0;
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  // Splitting off whole seconds first keeps the remainder small. For example, 2345678901 ns is 2 s
  // plus 345678901 ns, which gives 2000 + 345 = 2345 ms.
  return uint64_t(secs.count()) * 1000 + uint64_t((d - secs).count()) / 1000000;
}

std::string trace_detail(std::string_view phase, uint64_t duration_ms, const std::optional<Uuid>& id,
                         std::optional<Category> category) {
  std::string out = "phase=";
  out += phase;
  out += " duration_ms=" + std::to_string(duration_ms);
  // The id and category parts are appended only when they are present.
  if (id) out += " operation_id=" + id->str();
  if (category) {
    out += " category=";
    out += category_name(*category);
  }
  return out;
}

}  // namespace qv::clipboard
