#pragma once
// Reading typed values out of JSON with the reader's own mismatch texts, e.g.
//   invalid type: floating point `1.5`, expected u32
//   invalid value: integer `-1`, expected u32
//   invalid type: string "x", expected a boolean
//   unknown variant `Foo`, expected one of `a`, `b`
//   missing field `requestId`
// Each named record of a module specialises JsonReader<T> beside its type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/uuid.h"

namespace qv::command {

// "invalid type: <what value is>, expected <expected>"
std::string invalid_type(const Json& value, std::string_view expected);
// "invalid value: <what value is>, expected <expected>"
std::string invalid_value(const Json& value, std::string_view expected);
// How the reader names a value: "string \"x\"", "integer `5`", "floating point `1.5`",
// "boolean `true`", "null", "map", "sequence".
std::string describe(const Json& value);
std::string unknown_variant(std::string_view got, const std::vector<std::string_view>& expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);

template <class T>
struct JsonReader;  // static Result<T> read(const Json& value);

template <class T>
Result<T> read_json(const Json& value) {
  return JsonReader<T>::read(value);
}

// Integer ranges by the names the table uses: uint = u32, int = i32.
template <>
struct JsonReader<uint32_t> { static Result<uint32_t> read(const Json& v); };
template <>
struct JsonReader<int32_t> { static Result<int32_t> read(const Json& v); };
template <>
struct JsonReader<uint64_t> { static Result<uint64_t> read(const Json& v); };
template <>
struct JsonReader<int64_t> { static Result<int64_t> read(const Json& v); };
template <>
struct JsonReader<uint8_t> { static Result<uint8_t> read(const Json& v); };
template <>
struct JsonReader<double> { static Result<double> read(const Json& v); };
template <>
struct JsonReader<float> { static Result<float> read(const Json& v); };
template <>
struct JsonReader<bool> { static Result<bool> read(const Json& v); };
template <>
struct JsonReader<std::string> { static Result<std::string> read(const Json& v); };
template <>
struct JsonReader<Uuid> { static Result<Uuid> read(const Json& v); };
template <>
struct JsonReader<Json> { static Result<Json> read(const Json& v) { return v; } };

// Byte arrays: a sequence of integers 0..255.
template <>
struct JsonReader<std::vector<uint8_t>> { static Result<std::vector<uint8_t>> read(const Json& v); };

// Null reads as absent.
template <class T>
struct JsonReader<std::optional<T>> {
  static Result<std::optional<T>> read(const Json& v) {
    if (v.is_null()) return std::optional<T>{};
    auto r = JsonReader<T>::read(v);
    if (!r.ok()) return Err{std::move(r).error()};
    return std::optional<T>(std::move(r).value());
  }
};

template <class T>
struct JsonReader<std::vector<T>> {
  static Result<std::vector<T>> read(const Json& v) {
    if (!v.is_array()) return Err{invalid_type(v, "a sequence")};
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) {
      auto r = JsonReader<T>::read(item);
      if (!r.ok()) return Err{std::move(r).error()};
      out.push_back(std::move(r).value());
    }
    return out;
  }
};

// Helper for named records: reads fields of a JSON object by key.
// Missing required field -> "missing field `key`"; a record that is not an
// object -> "invalid type: ..., expected struct <Name>".
// Borrows the value: it must outlive the reader.
class RecordReader {
 public:
  RecordReader(const Json& value, std::string_view struct_name);
  // The error of the first failed read, if any; later reads are skipped.
  bool ok() const { return !error_; }
  const std::string& error() const { return *error_; }

  template <class T>
  void field(std::string_view key, T& out) {
    if (error_) return;
    const Json* v = find(key);
    if (!v) {
      error_ = missing_field(key);
      return;
    }
    assign(JsonReader<T>::read(*v), out);
  }
  template <class T>
  void optional_field(std::string_view key, std::optional<T>& out) {
    if (error_) return;
    const Json* v = find(key);
    if (!v || v->is_null()) {
      out.reset();
      return;
    }
    auto r = JsonReader<T>::read(*v);
    if (!r.ok()) {
      error_ = std::move(r).error();
      return;
    }
    out = std::move(r).value();
  }

  template <class T>
  Result<T> finish(T value) {
    if (error_) return Err{*error_};
    return value;
  }

 private:
  const Json* find(std::string_view key) const;
  template <class T>
  void assign(Result<T> r, T& out) {
    if (!r.ok()) {
      error_ = std::move(r).error();
      return;
    }
    out = std::move(r).value();
  }
  const Json& value_;
  std::optional<std::string> error_;
};

}  // namespace qv::command
