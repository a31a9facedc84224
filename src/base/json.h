#pragma once
// One JSON type for the whole core. Objects keep their insertion order, so wire
// forms such as coded errors ("code" first) come out exactly as built.
#include <nlohmann/json.hpp>

namespace qv {
using Json = nlohmann::ordered_json;
}
