/*
 * Decodes JSON text from pages under a size cap and a depth limit, and handles invoke arguments
 * that arrive either as deferred text or with byte arrays sent apart. decode_bridge_json first
 * runs a SAX pass with DepthCheck and builds the tree only after that pass succeeds.
 * admit_invoke_args keeps large argument text undecoded. restore_byte_args and take_byte_arg
 * decode that text on demand, then replace marker strings with the arrays held in ByteArgs.
 */
#include "shell/bridge_payload.h"

namespace qv::shell {
namespace {

// A validating pass that stops at the first container past the depth limit;
// the document is built only after it passed.
class DepthCheck final : public nlohmann::json_sax<Json> {
 public:
  explicit DepthCheck(int max_depth) : max_depth_(max_depth) {}
  bool too_deep() const { return too_deep_; }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  // Returning false stops the SAX parse on malformed text while too_deep_ stays false, which lets
  // the caller tell a syntax error from excess nesting.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool enter() {
    // With max_depth 2, "[[1]]" reaches depth 2 and passes, while "[[[1]]]" fails at the third
    // '['.
    if (++depth_ <= max_depth_) return true;
    too_deep_ = true;
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
  int max_depth_;
  int depth_ = 0;
  bool too_deep_ = false;
};

// The array a marker string names, or null.
std::vector<uint8_t>* marked_array(ByteArgs& bytes, const Json& value) {
  if (!value.is_string()) return nullptr;
  const auto& text = value.get_ref<const std::string&>();
  // The marker must be followed by at least one character, and each of those must be a digit; with
  // marker M, "M3" names arrays[3].
  if (text.size() <= bytes.marker.size() || !text.starts_with(bytes.marker)) return nullptr;
  size_t index = 0;
  for (size_t i = bytes.marker.size(); i < text.size(); ++i) {
    // Stopping once the index exceeds the array count keeps a long digit run from overflowing
    // index, and such an index is out of range anyway.
    if (text[i] < '0' || text[i] > '9' || index > bytes.arrays.size()) return nullptr;
    index = index * 10 + size_t(text[i] - '0');
  }
  // An out-of-range index names no array, so the value stays a string.
  return index < bytes.arrays.size() ? &bytes.arrays[index] : nullptr;
}

// The tree was decoded within the depth limit, so the recursion is bounded.
void put_back(ByteArgs& bytes, Json& value) {
  if (auto* array = marked_array(bytes, value)) {
    Json numbers = Json::array();
    numbers.get_ref<Json::array_t&>().reserve(array->size());
    for (uint8_t b : *array) numbers.push_back(b);
    value = std::move(numbers);
  } else if (value.is_object() || value.is_array()) {
    for (auto& child : value) put_back(bytes, child);
  }
}

Status decode_deferred(Request& request, const BridgeLimits& limits) {
  if (!request.args_text) return {};
  auto args = decode_invoke_args(*request.args_text, limits);
  // The text is dropped whether or not it decodes, so a later call does not decode it again.
  request.args_text.reset();
  if (!args.ok()) return Err{std::move(args).error()};
  request.args = std::move(*args);
  return {};
}

}  // namespace

Status restore_byte_args(Request& request, const BridgeLimits& limits) {
  if (!request.byte_args) return {};
  // byte_args is moved out first, so the arrays are put back once and a second call returns at
  // once.
  auto bytes = std::move(request.byte_args);
  if (auto decoded = decode_deferred(request, limits); !decoded.ok()) return decoded;
  put_back(*bytes, request.args);
  return {};
}

Result<std::optional<std::vector<uint8_t>>> take_byte_arg(Request& request, std::string_view key,
                                                          const BridgeLimits& limits) {
  std::optional<std::vector<uint8_t>> out;
  if (!request.byte_args) return out;
  if (auto decoded = decode_deferred(request, limits); !decoded.ok()) return Err{decoded.error()};
  if (request.args.is_object()) {
    auto it = request.args.find(key);
    if (it != request.args.end()) {
      if (auto* array = marked_array(*request.byte_args, *it)) {
        // The taken key is erased, so restore_byte_args below does not meet its marker again.
        out = std::move(*array);
        request.args.erase(it);
      }
    }
  }
  // The text is already decoded by now; this only puts the remaining arrays back into the tree.
  if (auto restored = restore_byte_args(request, limits); !restored.ok()) return Err{restored.error()};
  return out;
}

Result<Json> decode_bridge_json(std::string_view text, const BridgeLimits& limits) {
  if (text.size() > limits.max_bytes)
    return Err{"Message of " + std::to_string(text.size()) + " bytes exceeds maximum allowed (" +
               std::to_string(limits.max_bytes) + " bytes)"};
  DepthCheck check(limits.max_depth);
  if (!Json::sax_parse(text, &check)) {
    if (check.too_deep())
      return Err{"Message nested deeper than " + std::to_string(limits.max_depth) + " levels"};
    // Malformed text that is not too deep is not an error; it decodes to null.
    return Json(nullptr);
  }
  // The second, full parse builds the tree; with exceptions off, failure yields a discarded value
  // instead of throwing.
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  return parsed.is_discarded() ? Json(nullptr) : std::move(parsed);
}

Result<Json> decode_invoke_args(std::string_view text, const BridgeLimits& limits) {
  auto args = decode_bridge_json(text, limits);
  if (args.ok() && args->is_null()) return Json::object();
  return args;
}

Status admit_invoke_args(std::string text, Request& request, const BridgeLimits& limits) {
  // Text over kDeferredArgsBytes is checked only against max_bytes here; its depth is checked when
  // decode_deferred decodes it.
  if (text.size() > kDeferredArgsBytes) {
    if (text.size() > limits.max_bytes)
      return Err{"Message of " + std::to_string(text.size()) + " bytes exceeds maximum allowed (" +
                 std::to_string(limits.max_bytes) + " bytes)"};
    request.args = Json::object();
    request.args_text = std::make_shared<const std::string>(std::move(text));
    return {};
  }
  auto args = decode_invoke_args(text, limits);
  if (!args.ok()) return Err{std::move(args).error()};
  request.args = std::move(*args);
  return {};
}

Result<std::vector<uint8_t>> decode_raw_bytes(std::string_view text, const BridgeLimits& limits) {
  auto parsed = decode_bridge_json(text, limits);
  if (!parsed.ok()) return Err{std::move(parsed).error()};
  std::vector<uint8_t> out;
  if (!parsed->is_array()) return out;
  out.reserve(parsed->size());
  // [300, -1, "a"] gives 44 (300 & 0xff), 0 (a negative integer is not unsigned) and 0; a value
  // that is not an array gives an empty vector.
  for (const auto& b : *parsed) out.push_back(b.is_number_unsigned() ? uint8_t(b.get<uint64_t>() & 0xff) : 0);
  return out;
}

}  // namespace qv::shell
