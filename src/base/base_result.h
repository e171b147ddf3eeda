#pragma once
// An error is a value: a kind for code to branch on and the fixed sentence shown to the caller.

#include <string>
#include <utility>
#include <variant>

namespace qiro::base {

template <typename Kind>
struct Error {
  Kind kind;
  std::string text;
};

template <typename T, typename Kind>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error<Kind> error) : state_(std::move(error)) {}

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
  [[nodiscard]] T& value() & { return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const Error<Kind>& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error<Kind>> state_;
};

}  // namespace qiro::base
