/*
 * Result<T, E> holds either a value (variant index 0) or an error (index 1). Wrapping the error in
 * Err selects the error side even when T and E are the same type, as in Result<std::string>. The
 * void specialisation keeps only an error and a failed flag. Accessors assert that the requested
 * side is present.
 */
#pragma once
// Errors are values: every fallible operation returns Result<T, E>.
// E defaults to a text error, the form most commands answer with.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace qv {

template <class E>
struct Err {
  E error;
};
// This deduction guide lets Err{x} deduce E from x.
template <class E>
Err(E) -> Err<E>;
inline Err<std::string> Err_text(std::string text) { return {std::move(text)}; }

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  // Accepts an Err of any type that E can be built from, so Err{"text"} fills a std::string error.
  template <class E2, class = std::enable_if_t<std::is_constructible_v<E, E2>>>
  Result(Err<E2> e) : v_(std::in_place_index<1>, E(std::move(e.error))) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  // The rvalue overload moves the value out, leaving the Result's value in a moved-from state.
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & { assert(!ok()); return std::get<1>(v_); }
  const E& error() const& { assert(!ok()); return std::get<1>(v_); }
  E&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

  // Returns a copy; the fallback is converted to T only when the Result holds an error.
  template <class U>
  T value_or(U&& fallback) const& { return ok() ? value() : T(std::forward<U>(fallback)); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  // A default-constructed void Result is a success.
  Result() = default;
  template <class E2, class = std::enable_if_t<std::is_constructible_v<E, E2>>>
  Result(Err<E2> e) : error_(E(std::move(e.error))), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  E& error() & { assert(failed_); return error_; }
  const E& error() const& { assert(failed_); return error_; }
  E&& error() && { assert(failed_); return std::move(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace qv
