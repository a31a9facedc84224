/*
 * Gives the capture enums their text and JSON names, and reads enums and records back from JSON.
 * Each enum picks its Names row by using its value as an index, so every table's order must follow
 * the enum's values. Enum readers go through read_unit_variant and struct readers through
 * read_record, with assign moving each parsed field into place. The JsonReader specializations in
 * qv::command are thin wrappers over these helpers, and text_form and quoted_text give plain-text
 * forms beside the JSON ones.
 */
#include "capture/session/capture_types.h"

#include <array>
#include <cstdio>
#include <vector>

namespace qv::capture {
namespace {

// Each row pairs the name used in text output with the camelCase name used in JSON.
struct Names {
  std::string_view text;
  std::string_view json;
};

constexpr std::array<Names, 7> kPhases{{{"Delayed", "delayed"},
                                        {"Capturing", "capturing"},
                                        {"Selecting", "selecting"},
                                        {"Annotating", "annotating"},
                                        {"Finalizing", "finalizing"},
                                        {"PendingIndeterminate", "pendingIndeterminate"},
                                        {"Cancelled", "cancelled"}}};
constexpr std::array<Names, 10> kActions{{{"Screen", "screen"},
                                          {"Region", "region"},
                                          {"Window", "window"},
                                          {"Quick", "quick"},
                                          {"Ocr", "ocr"},
                                          {"Translate", "translate"},
                                          {"Beautify", "beautify"},
                                          {"Gif", "gif"},
                                          {"Scroll", "scroll"},
                                          {"Markup", "markup"}}};
constexpr std::array<Names, 4> kOutcomes{{{"Delivered", "delivered"},
                                          {"DeliveryFailed", "deliveryFailed"},
                                          {"StartupFailed", "startupFailed"},
                                          {"PermissionDenied", "permissionDenied"}}};
constexpr std::array<Names, 4> kSteps{{{"ClearOverlayBytes", "clearOverlayBytes"},
                                       {"RemovePayload", "removePayload"},
                                       {"StopCaptureWorker", "stopCaptureWorker"},
                                       {"RestoreFocus", "restoreFocus"}}};
constexpr std::array<Names, 2> kKinds{{{"Copy", "copy"}, {"Save", "save"}}};

template <class E, size_t N>
Result<E> read_unit_variant(const Json& v, const std::array<Names, N>& names, size_t count = N) {
  std::vector<std::string_view> expected;
  for (size_t i = 0; i < count; ++i) expected.push_back(names[i].json);
  auto lookup = [&](const std::string& name) -> Result<E> {
    for (size_t i = 0; i < count; ++i)
      if (names[i].json == name) return static_cast<E>(i);
    return Err{command::unknown_variant(name, expected)};
  };
  if (v.is_string()) return lookup(v.get<std::string>());
  if (v.is_object()) {
    // For example, {"gif": null, "scroll": null} fails here before any name is looked up.
    if (v.size() != 1) return Err{command::invalid_value(v, "map with a single key")};
    auto it = v.begin();
    auto r = lookup(it.key());
    if (!r.ok()) return r;
    // {"gif": 1} is rejected even though the name itself is known.
    if (!it.value().is_null()) return Err{command::invalid_type(it.value(), "unit variant")};
    return r;
  }
  return Err{command::invalid_type(v, "string or map")};
}

// Reads a record from an array in field order or an object by key; unknown
// keys of an object are skipped.
template <size_t N, class Apply>
Result<bool> read_record(const Json& v, std::string_view name, const std::array<std::string_view, N>& keys,
                         Apply&& apply) {
  std::string expect = "struct " + std::string(name);
  if (v.is_array()) {
    // An array must hold exactly N elements: for PixelRect, [1,2,3] fails as too short and
    // [1,2,3,4,5] as too long.
    if (v.size() < N)
      return Err{"invalid length " + std::to_string(v.size()) + ", expected " + expect + " with " +
                 std::to_string(N) + " elements"};
    if (v.size() > N) return Err{"invalid length " + std::to_string(v.size()) + ", expected fewer elements in array"};
    for (size_t i = 0; i < N; ++i) {
      auto r = apply(i, v[i]);
      if (!r.ok()) return Err{std::move(r).error()};
    }
    return true;
  }
  if (!v.is_object()) return Err{command::invalid_type(v, expect)};
  // Keys are looked up in the order given, so the first missing key is the one reported.
  for (size_t i = 0; i < N; ++i) {
    auto it = v.find(std::string(keys[i]));
    if (it == v.end()) return Err{command::missing_field(keys[i])};
    auto r = apply(i, *it);
    if (!r.ok()) return Err{std::move(r).error()};
  }
  return true;
}

template <class T>
Status assign(Result<T> r, T& out) {
  if (!r.ok()) return Err{std::move(r).error()};
  out = std::move(r).value();
  return {};
}

template <class Cont, class ActionT>
Result<Cont> read_continuation(const Json& v, std::string_view name) {
  // c starts default-constructed and is returned only if all three fields were read.
  Cont c;
  auto r = read_record<3>(v, name, {"requestId", "sessionId", "action"}, [&](size_t i, const Json& f) -> Status {
    if (i == 0) return assign(command::JsonReader<Uuid>::read(f), c.request_id);
    if (i == 1) return assign(command::JsonReader<Uuid>::read(f), c.session_id);
    return assign(command::JsonReader<ActionT>::read(f), c.action);
  });
  if (!r.ok()) return Err{std::move(r).error()};
  return c;
}

}  // namespace

std::string_view text_name(CapturePhase v) { return kPhases[static_cast<size_t>(v)].text; }
std::string_view text_name(CaptureAction v) { return kActions[static_cast<size_t>(v)].text; }
// Legacy actions index kActions as well, so they must share positions with CaptureAction; the cast
// in to_legacy_action relies on the same layout.
std::string_view text_name(LegacyCaptureAction v) { return kActions[static_cast<size_t>(v)].text; }
std::string_view text_name(DeliveryOutcome v) { return kOutcomes[static_cast<size_t>(v)].text; }
std::string_view text_name(CleanupStep v) { return kSteps[static_cast<size_t>(v)].text; }
std::string_view text_name(MarkupCompletionKind v) { return kKinds[static_cast<size_t>(v)].text; }
std::string_view json_name(CapturePhase v) { return kPhases[static_cast<size_t>(v)].json; }
std::string_view json_name(CaptureAction v) { return kActions[static_cast<size_t>(v)].json; }
std::string_view json_name(LegacyCaptureAction v) { return kActions[static_cast<size_t>(v)].json; }
std::string_view json_name(DeliveryOutcome v) { return kOutcomes[static_cast<size_t>(v)].json; }
std::string_view json_name(CleanupStep v) { return kSteps[static_cast<size_t>(v)].json; }
std::string_view json_name(MarkupCompletionKind v) { return kKinds[static_cast<size_t>(v)].json; }

std::optional<LegacyCaptureAction> to_legacy_action(CaptureAction a) {
  // Markup is the only action with no legacy form, and every other value converts by its position.
  if (a == CaptureAction::Markup) return std::nullopt;
  return static_cast<LegacyCaptureAction>(a);
}

std::string text_form(const PixelRect& r) {
  return "PixelRect { x: " + std::to_string(r.x) + ", y: " + std::to_string(r.y) + ", width: " +
         std::to_string(r.width) + ", height: " + std::to_string(r.height) + " }";
}

std::string text_form(const SourceBounds& b) {
  return "SourceBounds { width: " + std::to_string(b.width) + ", height: " + std::to_string(b.height) + " }";
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Enums are always written as their bare JSON name string; the reader also accepts the one-key
// object form, but the writers never produce it.
Json to_json(CapturePhase v) { return std::string(json_name(v)); }
Json to_json(CaptureAction v) { return std::string(json_name(v)); }
Json to_json(LegacyCaptureAction v) { return std::string(json_name(v)); }
Json to_json(DeliveryOutcome v) { return std::string(json_name(v)); }
Json to_json(CleanupStep v) { return std::string(json_name(v)); }
Json to_json(MarkupCompletionKind v) { return std::string(json_name(v)); }

Json to_json(const PixelRect& r) {
  Json j = Json::object();
  j["x"] = r.x;
  j["y"] = r.y;
  j["width"] = r.width;
  j["height"] = r.height;
  return j;
}

Json to_json(const SourceBounds& b) {
  Json j = Json::object();
  j["width"] = b.width;
  j["height"] = b.height;
  return j;
}

Json to_json(const CaptureContinuation& c) {
  Json j = Json::object();
  j["requestId"] = c.request_id.str();
  j["sessionId"] = c.session_id.str();
  j["action"] = to_json(c.action);
  return j;
}

Json to_json(const LegacyCaptureContinuation& c) { return to_json(c.as_capture()); }

}  // namespace qv::capture

namespace qv::command {
using namespace qv::capture;

Result<CapturePhase> JsonReader<CapturePhase>::read(const Json& v) { return read_unit_variant<CapturePhase>(v, kPhases); }
Result<CaptureAction> JsonReader<CaptureAction>::read(const Json& v) {
  return read_unit_variant<CaptureAction>(v, kActions);
}
Result<LegacyCaptureAction> JsonReader<LegacyCaptureAction>::read(const Json& v) {
  // A count of 9 leaves out the last row, markup, so a legacy action can never be read as Markup.
  return read_unit_variant<LegacyCaptureAction>(v, kActions, 9);
}
Result<DeliveryOutcome> JsonReader<DeliveryOutcome>::read(const Json& v) {
  return read_unit_variant<DeliveryOutcome>(v, kOutcomes);
}
Result<MarkupCompletionKind> JsonReader<MarkupCompletionKind>::read(const Json& v) {
  return read_unit_variant<MarkupCompletionKind>(v, kKinds);
}

Result<PixelRect> JsonReader<PixelRect>::read(const Json& v) {
  PixelRect p;
  // The pointer order matches the key list, so index i in the callback fills the field named by
  // the i-th key.
  uint32_t* fields[] = {&p.x, &p.y, &p.width, &p.height};
  auto r = read_record<4>(v, "PixelRect", {"x", "y", "width", "height"},
                          [&](size_t i, const Json& f) { return assign(JsonReader<uint32_t>::read(f), *fields[i]); });
  if (!r.ok()) return Err{std::move(r).error()};
  return p;
}

Result<CaptureContinuation> JsonReader<CaptureContinuation>::read(const Json& v) {
  return read_continuation<CaptureContinuation, CaptureAction>(v, "CaptureContinuation");
}

Result<LegacyCaptureContinuation> JsonReader<LegacyCaptureContinuation>::read(const Json& v) {
  return read_continuation<LegacyCaptureContinuation, LegacyCaptureAction>(v, "LegacyCaptureContinuation");
}

}  // namespace qv::command
