#pragma once
// The chat-completions configuration the pages send with a translation or a
// connection test.

#include <optional>
#include <string>

#include "base/result.h"
#include "command/json_read.h"

namespace qv::translation {

struct AiProviderConfig {
  std::string base_url;
  std::string api_key;  // empty: no Authorization header
  std::string model;
  std::optional<std::string> system_prompt;
};

}  // namespace qv::translation

namespace qv::command {

template <>
struct JsonReader<translation::AiProviderConfig> {
  static Result<translation::AiProviderConfig> read(const Json& v);
};

}  // namespace qv::command
