#pragma once
// One finished upload: the reply of an upload and the element of the history.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "command/json_read.h"

namespace qv::upload {

struct UploadRecord {
  std::string url;
  // The whole deletion link, despite the name; absent for records made
  // elsewhere.
  std::optional<std::string> delete_hash;
  std::string provider;
  uint64_t timestamp = 0;  // Unix seconds

  bool operator==(const UploadRecord&) const = default;
};

// {"url", "delete_hash" (null when absent), "provider", "timestamp"}, in this
// order.
Json to_json(const UploadRecord& record);

}  // namespace qv::upload

namespace qv::command {
// "url", "provider" text and "timestamp" a non-negative integer are required;
// "delete_hash" may be text, null or missing; other keys are skipped.
template <>
struct JsonReader<upload::UploadRecord> {
  static Result<upload::UploadRecord> read(const Json& v);
};
}  // namespace qv::command
