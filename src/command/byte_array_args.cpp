/*
 * Streams a request's JSON argument text through a SAX handler that splits it. Elements of the
 * byte array under one top-level key go straight into StreamedBytes, and every other event goes to
 * the library's tree builder, which yields request.args. depth_ tracks nesting, array_depth_ marks
 * the byte array while inside it, and held_ defers the matching key until its value shows whether
 * it is an array. read_byte_array then prefers the streamed bytes over the tree.
 */
#include "command/byte_array_args.h"

#include <algorithm>

#include "shell/bridge_payload.h"

namespace qv::command {
namespace {

using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

// Forwards everything to a tree builder except the byte array under the
// wanted top-level key, whose elements go into the byte vector.
class ByteArraySax final : public nlohmann::json_sax<Json> {
 public:
  ByteArraySax(Json& root, std::string_view key, StreamedBytes& out, size_t reserve, int max_depth)
      : dom_(root, /*allow_exceptions=*/false), key_(key), out_(out), reserve_(reserve), max_depth_(max_depth) {}
  bool too_deep() const { return too_deep_; }

  bool null() override { return scalar(Json(nullptr), [&] { return dom_.null(); }); }
  bool boolean(bool v) override { return scalar(Json(v), [&] { return dom_.boolean(v); }); }
  bool number_integer(number_integer_t v) override {
    return scalar(Json(v), [&] { return dom_.number_integer(v); });
  }
  bool number_unsigned(number_unsigned_t v) override {
    // Fast path: an in-range element is appended directly. Anything else goes through scalar,
    // which records the first element error.
    if (in_array() && !out_.element_error && v <= 255) {
      out_.bytes->push_back(uint8_t(v));
      return true;
    }
    return scalar(Json(v), [&] { return dom_.number_unsigned(v); });
  }
  bool number_float(number_float_t v, const string_t& s) override {
    return scalar(Json(v), [&] { return dom_.number_float(v, s); });
  }
  bool string(string_t& v) override {
    return scalar(Json(v), [&] { return dom_.string(v); });
  }
  bool binary(binary_t& v) override { return scalar(Json(nullptr), [&] { return dom_.binary(v); }); }
  bool key(string_t& k) override {
    // Keys of objects nested in the byte array are dropped along with their values.
    if (array_depth_) return true;
    // Only a key of the top object matches, so the same name deeper down stays in the tree.
    if (depth_ == 1 && k == key_) {
      held_ = true;
      return true;
    }
    return dom_.key(k);
  }
  bool start_object(std::size_t n) override { return open(false, n); }
  bool end_object() override { return close([&] { return dom_.end_object(); }); }
  bool start_array(std::size_t n) override { return open(true, n); }
  bool end_array() override { return close([&] { return dom_.end_array(); }); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool in_array() const { return array_depth_ != 0 && depth_ == array_depth_; }

  // The held key goes to the tree after all when its value is no array.
  bool release_key() {
    if (!held_) return true;
    held_ = false;
    out_ = StreamedBytes{};  // a later value of a repeated key wins, as in a tree
    string_t k(key_);
    return dom_.key(k);
  }
  template <class Forward>
  bool scalar(const Json& v, Forward&& forward) {
    // Only direct elements are checked, and only the first failure is kept, e.g. 300, -1 or a
    // string take read_json's error text.
    if (array_depth_) {
      if (in_array() && !out_.element_error) {
        auto r = read_json<uint8_t>(v);
        if (!r.ok()) out_.element_error = r.error();
      }
      return true;
    }
    return release_key() && forward();
  }
  bool open(bool array, std::size_t n) {
    // Passing max_depth_ aborts the parse; take_byte_array reports it through too_deep().
    if (++depth_ > max_depth_) {
      too_deep_ = true;
      return false;
    }
    if (array_depth_) {
      // A nested container as an element records read_json's error for that kind once; its
      // contents are skipped.
      if (depth_ == array_depth_ + 1 && !out_.element_error)
        out_.element_error = read_json<uint8_t>(array ? Json::array() : Json::object()).error();
      return true;
    }
    // Depth 2 is a value of the top object, so with key data the text {"data":[1,2]} streams,
    // while {"data":5} releases the key to the tree.
    if (array && held_ && depth_ == 2) {
      held_ = false;
      array_depth_ = depth_;
      out_.bytes.emplace();
      out_.bytes->reserve(reserve_);
      out_.element_error.reset();
      return true;
    }
    if (!release_key()) return false;
    return array ? dom_.start_array(n) : dom_.start_object(n);
  }
  template <class Forward>
  bool close(Forward&& forward) {
    // closing is the depth of the container that is ending; leaving the byte array at array_depth_
    // resumes forwarding to the tree.
    const int closing = depth_--;
    if (array_depth_) {
      if (closing == array_depth_) array_depth_ = 0;
      return true;
    }
    return forward();
  }

  Dom dom_;
  std::string_view key_;
  StreamedBytes& out_;
  size_t reserve_;
  int max_depth_;
  int depth_ = 0;
  int array_depth_ = 0;  // depth of the byte array while inside it
  bool held_ = false;
  bool too_deep_ = false;
};

}  // namespace

Result<StreamedBytes> take_byte_array(shell::Request& request, std::string_view key) {
  StreamedBytes out;
  // Bytes the page sent apart from the JSON are taken as they came, without parsing.
  if (request.byte_args) {
    auto taken = shell::take_byte_arg(request, key);
    if (!taken.ok()) return Err{taken.error()};
    out.bytes = std::move(*taken);
    return out;
  }
  // No text, or a raw payload: nothing is streamed, and request.args stays as it was.
  if (!request.args_text || request.raw) return out;
  auto text = std::move(request.args_text);
  shell::BridgeLimits limits;
  Json root;
  // "n," is the shortest byte: no array of the text holds more elements.
  ByteArraySax sax(root, key, out, std::min<size_t>(text->size() / 2, size_t(64) << 20), limits.max_depth);
  const bool parsed = Json::sax_parse(*text, &sax);
  if (sax.too_deep()) return Err{"Message nested deeper than " + std::to_string(limits.max_depth) + " levels"};
  // Unreadable text counts as no arguments: the streamed bytes are dropped, and args becomes an
  // empty object.
  if (!parsed || root.is_null() || root.is_discarded()) {
    out = StreamedBytes{};
    root = Json::object();
  }
  request.args = std::move(root);
  return out;
}

Result<std::vector<uint8_t>> read_byte_array(const Args& args, std::string_view key, StreamedBytes& taken) {
  // Nothing was streamed, so the tree's value is read, giving the usual missing-key or wrong-type
  // texts.
  if (!taken.bytes) return args.get<std::vector<uint8_t>>(key);
  // An element error overrides any bytes gathered before it.
  if (taken.element_error) return Err{invalid_args(args.request().command, key, *taken.element_error)};
  return std::move(*taken.bytes);
}

}  // namespace qv::command
