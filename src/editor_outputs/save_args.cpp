/*
 * Reads the save_file arguments from one of three request shapes: bytes sent apart, argument text,
 * or the decoded tree. Text is fed to SaveSax, a SAX handler that fills SaveArgs and a Collected
 * record as parse events arrive, so the data array becomes bytes without any JSON tree being
 * built. from_text then reports at most one problem, checking path, then data, then noReplace. The
 * tree path checks each element with read_json<uint8_t>. Both paths store through count_byte.
 */
#include "editor_outputs/save_args.h"

#include <optional>

#include "command/command.h"
#include "editor_outputs/save_file.h"
#include "shell/bridge_payload.h"

namespace qv::editor_outputs {
namespace {

constexpr const char* kCommand = "save_file";
constexpr const char* kPath = "path";
constexpr const char* kData = "data";
constexpr const char* kNoReplace = "noReplace";

// Collects each wanted key's value or its mismatch text; the first mismatch
// of a key wins, and reporting follows the order the arm reads the keys in.
struct Collected {
  bool seen_path = false, seen_data = false;
  std::optional<std::string> path_error, data_error, no_replace_error;
};

// The test happens before the increment, so elements 0 through kMaxSaveBytes are stored, which is
// at most limit+1 bytes. For example, 52,428,802 elements leave data at 52,428,801 bytes and
// data_size at 52,428,802.
void count_byte(SaveArgs& out, uint8_t b) {
  if (out.data_size++ <= kMaxSaveBytes) out.data.push_back(b);
}

// Reuses read_json's mismatch text, so a bad byte in streamed text reads the same as one in the
// decoded tree, for example for 256 or -1.
std::optional<std::string> byte_error(const Json& v) {
  auto r = command::read_json<uint8_t>(v);
  if (r.ok()) return std::nullopt;
  return r.error();
}

class SaveSax final : public nlohmann::json_sax<Json> {
 public:
  SaveSax(SaveArgs& out, Collected& c, int max_depth) : out_(out), c_(c), max_depth_(max_depth) {}
  bool too_deep() const { return too_deep_; }

  bool null() override { return scalar(Json(nullptr)); }
  bool boolean(bool v) override { return scalar(Json(v)); }
  bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
  // Values from 0 to 255 inside the data array are stored directly without building a Json. Only
  // the first bad element's text is kept, and elements after it are neither stored nor counted.
  bool number_unsigned(number_unsigned_t v) override {
    if (in_data_array()) {
      if (!c_.data_error) {
        if (v <= 255) count_byte(out_, uint8_t(v));
        else c_.data_error = byte_error(Json(v));
      }
      return true;
    }
    return scalar(Json(v));
  }
  bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
  // A path string at top level is moved into out_ rather than copied through a Json. All other
  // strings go through scalar.
  bool string(string_t& v) override {
    if (depth_ == 1 && key_ == kPath) {
      c_.seen_path = true;
      out_.path = std::move(v);
      return true;
    }
    return scalar(Json(std::move(v)));
  }
  // JSON text never produces binary events; only binary formats do, so this is a no-op.
  bool binary(binary_t&) override { return true; }
  // The key is tracked only at depth 1. Keys inside nested objects therefore leave key_ naming the
  // top-level member they sit under.
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = k;
    return true;
  }
  bool start_object(std::size_t) override { return enter(false); }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(true); }
  bool end_array() override { return leave(); }
  // Returning false stops the parse. from_text then either reports the depth or discards what was
  // read.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // The outer object raises the depth to 1 and the data array raises it to 2, so the array's own
  // elements arrive at depth 2.
  bool in_data_array() const { return depth_ == 2 && data_array_; }

  // A value that is not a byte where a byte belongs, or a top-level value.
  bool scalar(const Json& v) {
    if (in_data_array()) {
      if (!c_.data_error) c_.data_error = byte_error(v);
    } else if (depth_ == 1) {
      top_level(v);
    }
    return true;
  }
  // Keys other than these three are ignored. A null noReplace counts as absent, as an optional
  // argument would. Any scalar under "data" is the same "a sequence" type error that tree_data
  // gives.
  void top_level(const Json& v) {
    if (key_ == kPath) {
      c_.seen_path = true;
      auto r = command::read_json<std::string>(v);
      if (!r.ok()) c_.path_error = r.error();
    } else if (key_ == kData) {
      c_.seen_data = true;
      c_.data_error = command::invalid_type(v, "a sequence");
    } else if (key_ == kNoReplace) {
      if (v.is_null()) return;
      auto r = command::read_json<bool>(v);
      if (r.ok()) out_.no_replace = *r;
      else c_.no_replace_error = r.error();
    }
  }
  // Passing max_depth aborts the parse with too_deep_ set. At depth 2, only an array under "data"
  // switches on byte reading, and its reservation is capped at kReserveBytes whatever size the
  // text later turns out to have. Any other container there is passed to top_level as an empty
  // one, so "path":[] gets a type error. A container inside the data array is a bad byte.
  bool enter(bool array) {
    if (++depth_ > max_depth_) {
      too_deep_ = true;
      return false;
    }
    if (depth_ == 2) {
      // A container as a top-level value, or inside the byte array.
      if (array && key_ == kData) {
        c_.seen_data = true;
        data_array_ = true;
        out_.data.reserve(kReserveBytes);
      } else {
        top_level(array ? Json::array() : Json::object());
      }
    } else if (depth_ == 3 && data_array_ && !c_.data_error) {
      c_.data_error = byte_error(array ? Json::array() : Json::object());
    }
    return true;
  }
  bool leave() {
    // Leaving any depth-2 container ends byte mode. This matters only after the data array, the
    // one place it was switched on.
    if (depth_ == 2) data_array_ = false;
    --depth_;
    return true;
  }

  SaveArgs& out_;
  Collected& c_;
  int max_depth_;
  int depth_ = 0;
  std::string key_;
  bool data_array_ = false;
  bool too_deep_ = false;
};

Result<SaveArgs> from_text(const std::string& text) {
  SaveArgs out;
  Collected c;
  shell::BridgeLimits limits;
  SaveSax sax(out, c, limits.max_depth);
  // A parse error midway leaves partial state, which is either reported as too deep or reset
  // below.
  if (!Json::sax_parse(text, &sax)) {
    if (sax.too_deep()) return Err{"Message nested deeper than " + std::to_string(limits.max_depth) + " levels"};
    // Unreadable text counts as no arguments at all, as the decoder has it.
    out = SaveArgs{};
    c = Collected{};
  }
  using command::invalid_args;
  // Missing-key checks come before type checks for each key. For example, {"data":[1,300]} reports
  // the missing path, not the byte 300.
  if (!c.seen_path) return Err{invalid_args(kCommand, kPath, command::missing_key(kCommand, kPath))};
  if (c.path_error) return Err{invalid_args(kCommand, kPath, *c.path_error)};
  if (!c.seen_data) return Err{invalid_args(kCommand, kData, command::missing_key(kCommand, kData))};
  if (c.data_error) return Err{invalid_args(kCommand, kData, *c.data_error)};
  if (c.no_replace_error) return Err{invalid_args(kCommand, kNoReplace, *c.no_replace_error)};
  return out;
}

// The byte array of the tree, element by element.
Status tree_data(const command::Args& args, SaveArgs& out) {
  auto data = args.get<Json>(kData);
  if (!data.ok()) return Err{data.error()};
  if (!data->is_array()) return Err{command::invalid_args(kCommand, kData, command::invalid_type(*data, "a sequence"))};
  // Reserves for the actual element count, still no more than kReserveBytes. Bytes beyond that
  // make the vector grow as usual.
  out.data.reserve(std::min(data->size(), kReserveBytes));
  for (const auto& item : *data) {
    auto b = command::read_json<uint8_t>(item);
    if (!b.ok()) return Err{command::invalid_args(kCommand, kData, b.error())};
    count_byte(out, *b);
  }
  return {};
}

Result<SaveArgs> from_tree(const shell::Request& request, std::optional<std::vector<uint8_t>> sent_apart) {
  command::Args args(request);
  SaveArgs out;
  auto path = args.get<std::string>(kPath);
  if (!path.ok()) return Err{path.error()};
  out.path = std::move(*path);
  if (sent_apart) {
    // Bytes sent apart are counted exactly, so the arm's size check still applies to them.
    out.data_size = sent_apart->size();
    out.data = std::move(*sent_apart);
  } else if (auto data = tree_data(args, out); !data.ok()) {
    return Err{data.error()};
  }
  auto no_replace = args.optional<bool>(kNoReplace);
  if (!no_replace.ok()) return Err{no_replace.error()};
  out.no_replace = no_replace->value_or(false);
  return out;
}

}  // namespace

Result<SaveArgs> read_save_args(shell::Request& request) {
  // When bytes were sent apart, "data" is taken from them and only path and noReplace are read
  // from the tree.
  if (request.byte_args) {
    auto data = shell::take_byte_arg(request, kData);
    if (!data.ok()) return Err{data.error()};
    return from_tree(request, std::move(*data));
  }
  // A raw request is read from the tree even when text is present.
  if (request.args_text && !request.raw) return from_text(*request.args_text);
  return from_tree(request, std::nullopt);
}

}  // namespace qv::editor_outputs
