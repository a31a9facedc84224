/*
 * Turns JSON values into typed results and builds the mismatch texts those reads report. All
 * integer reads share one range-checking template. The float, bool, string, UUID and byte-array
 * readers test the JSON kind first and then convert. RecordReader looks up object members by key
 * for the field helpers declared beside it. Every failure text names the offending value through
 * describe, so the message shows the value as it was written.
 */
#include "command/json_read.h"

#include <cmath>
#include <limits>

namespace qv::command {
namespace {

// Reads a whole number that fits T, naming the expected type as `name` in any error. A float such
// as 2.0 fails as an invalid type, because neither integer test holds for it. A whole number
// outside T's range, such as 4294967296 for u32, fails as an invalid value.
template <class T>
Result<T> read_integer(const Json& v, std::string_view name) {
  // Unsigned JSON numbers only need the upper bound. Casting max to uint64_t is exact for every T
  // instantiated below.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return Err{invalid_value(v, name)};
    return static_cast<T>(u);
  }
  // Signed JSON numbers need both bounds. For unsigned T a negative value such as -3 is refused
  // first; otherwise the comparison would wrap it to a huge uint64_t.
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0 || static_cast<uint64_t>(i) > std::numeric_limits<T>::max()) return Err{invalid_value(v, name)};
    } else {
      // For signed T both limits are widened to int64_t. So -2147483649 is rejected for i32, while
      // -2147483648 passes.
      if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          i > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return Err{invalid_value(v, name)};
    }
    return static_cast<T>(i);
  }
  // Strings, booleans, null, floats and containers all end here as a type mismatch.
  return Err{invalid_type(v, name)};
}

}  // namespace

// Numbers and booleans are quoted in backticks. Strings keep the quotes and escapes of dump(),
// which gives string "x".
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string:
      return "string " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "map";
    case Json::value_t::array:
      return "sequence";
    // Any remaining kind, such as binary, is named byte array.
    default:
      return "byte array";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

// A single choice is quoted alone; two or more are joined with commas after "one of". An empty
// list leaves the text ending in "one of ".
std::string unknown_variant(std::string_view got, const std::vector<std::string_view>& expected) {
  std::string s = "unknown variant `" + std::string(got) + "`, expected ";
  if (expected.size() == 1) return s + "`" + std::string(expected[0]) + "`";
  s += "one of ";
  for (size_t i = 0; i < expected.size(); ++i) {
    if (i) s += ", ";
    s += "`" + std::string(expected[i]) + "`";
  }
  return s;
}

std::string missing_field(std::string_view field) { return "missing field `" + std::string(field) + "`"; }
std::string duplicate_field(std::string_view field) { return "duplicate field `" + std::string(field) + "`"; }

Result<uint32_t> JsonReader<uint32_t>::read(const Json& v) { return read_integer<uint32_t>(v, "u32"); }
Result<int32_t> JsonReader<int32_t>::read(const Json& v) { return read_integer<int32_t>(v, "i32"); }
Result<uint64_t> JsonReader<uint64_t>::read(const Json& v) { return read_integer<uint64_t>(v, "u64"); }
Result<int64_t> JsonReader<int64_t>::read(const Json& v) { return read_integer<int64_t>(v, "i64"); }
Result<uint8_t> JsonReader<uint8_t>::read(const Json& v) { return read_integer<uint8_t>(v, "u8"); }

// Accepts integers and floats alike, so 3 reads as 3.0; no range check is made.
Result<double> JsonReader<double>::read(const Json& v) {
  if (!v.is_number()) return Err{invalid_type(v, "f64")};
  return v.get<double>();
}

// Reads the number as a double first, then narrows it to float.
Result<float> JsonReader<float>::read(const Json& v) {
  if (!v.is_number()) return Err{invalid_type(v, "f32")};
  return static_cast<float>(v.get<double>());
}

Result<bool> JsonReader<bool>::read(const Json& v) {
  if (!v.is_boolean()) return Err{invalid_type(v, "a boolean")};
  return v.get<bool>();
}

Result<std::string> JsonReader<std::string>::read(const Json& v) {
  if (!v.is_string()) return Err{invalid_type(v, "a string")};
  return v.get<std::string>();
}

// A string that Uuid::parse refuses counts as an invalid value, not an invalid type, like an
// out-of-range integer.
Result<Uuid> JsonReader<Uuid>::read(const Json& v) {
  if (!v.is_string()) return Err{invalid_type(v, "a formatted UUID string")};
  auto id = Uuid::parse(v.get_ref<const std::string&>());
  if (!id) return Err{invalid_value(v, "a formatted UUID string")};
  return *id;
}

// Each element goes through the u8 integer check. So [1,256] stops at 256 with an error naming u8,
// and the bytes read so far are dropped.
Result<std::vector<uint8_t>> JsonReader<std::vector<uint8_t>>::read(const Json& v) {
  if (!v.is_array()) return Err{invalid_type(v, "a sequence")};
  std::vector<uint8_t> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto b = read_integer<uint8_t>(item, "u8");
    if (!b.ok()) return Err{std::move(b).error()};
    out.push_back(*b);
  }
  return out;
}

// A non-object sets the error at once. Every later field read is then skipped, and finish returns
// this text.
RecordReader::RecordReader(const Json& value, std::string_view struct_name) : value_(value) {
  if (!value.is_object()) error_ = invalid_type(value, "struct " + std::string(struct_name));
}

// The key is copied into a std::string for the lookup. The result points into the borrowed value,
// or is null when the key is absent.
const Json* RecordReader::find(std::string_view key) const {
  auto it = value_.find(std::string(key));
  return it == value_.end() ? nullptr : &*it;
}

}  // namespace qv::command
