#pragma once
// A small expected-like result for module boundaries: a value or an error text.
#include <string>
#include <utility>
#include <variant>

namespace corvane {

struct Error {
  std::string message;
  // A file the failed operation still produced (a recording cut short by its
  // device), so the caller can keep what was saved.
  std::string kept_file = {};
};

template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_).message; }
  const Error& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

struct Unit {};

}  // namespace corvane
