#pragma once
// Parsing outside JSON strictly: one value with nothing but white space after
// it, bounded nesting, and no listed key named twice in one object (the parser
// alone would keep the last one silently). Unlisted keys are not the reader's
// business, twice or not.

#include <functional>
#include <optional>
#include <string_view>

#include "base/json.h"

namespace qv::upload {

// listed(path, key): whether key matters in the object at path. Paths name
// object keys and array elements: "" the root, "/data", "/records/*".
using ListedKey = std::function<bool(std::string_view path, std::string_view key)>;

std::optional<Json> parse_strict_json(std::string_view text, const ListedKey& listed);

}  // namespace qv::upload
