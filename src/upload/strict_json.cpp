/*
 * Watches the JSON parser's events and keeps one frame per open object or array, each with its
 * path. A listed key named twice in one object refuses the text, and so does nesting beyond
 * kMaxDepth. A refused or unparsable text yields nullopt.
 */
#include "upload/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace qv::upload {
namespace {

constexpr size_t kMaxDepth = 128;

struct Frame {
  bool object = false;
  std::string path;
  std::string last_key;
  std::set<std::string> keys;
};

}  // namespace

std::optional<Json> parse_strict_json(std::string_view text, const ListedKey& listed) {
  std::vector<Frame> open;
  bool refused = false;
  auto child_path = [&]() -> std::string {
    if (open.empty()) return "";
    const Frame& parent = open.back();
    return parent.path + "/" + (parent.object ? parent.last_key : std::string("*"));
  };
  auto watch = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    // The parser reads on after a refusal; every later event must cost nothing, or a deep
    // reply would build one ever-longer path per level.
    if (refused) return false;
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start: {
        // Opening a 129th level refuses the text.
        if (open.size() >= kMaxDepth) {
          refused = true;
          break;
        }
        Frame frame;
        frame.object = event == Json::parse_event_t::object_start;
        frame.path = child_path();
        open.push_back(std::move(frame));
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!open.empty()) open.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open.empty()) {
          Frame& frame = open.back();
          frame.last_key = parsed.get<std::string>();
          // keys holds only listed names, so repeated unlisted keys pass and the set stays small.
          if (listed(frame.path, frame.last_key) && !frame.keys.insert(frame.last_key).second) refused = true;
        }
        break;
      default:
        break;
    }
    return !refused;
  };
  Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  // A refusal or any parse error, including text after the value, yields nullopt.
  if (refused || value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace qv::upload
