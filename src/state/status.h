#pragma once
// The program's one way of reporting a failure that the caller handles: a
// Status value, ok or carrying a message a user can act on (and the errno
// behind it, where there is one). Functions that can fail return a Status,
// or a Result<T> when they also produce a value; they never signal through
// empty strings, out-parameters or bool with a side channel.
//
// The one exception that remains is platform::RuntimeError: a failed
// description-file operation stops the program at once by design, and the
// exception carries the report to main(), past every screen.

#include <optional>
#include <string>
#include <utility>

namespace tavro {

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return {}; }
  static Status Fail(std::string message, int error_number = 0) {
    Status s;
    s.ok_ = false;
    s.message_ = std::move(message);
    s.error_number_ = error_number;
    return s;
  }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Empty when ok.
  const std::string& message() const { return message_; }
  // The errno behind the failure, or 0.
  int error_number() const { return error_number_; }

 private:
  bool ok_ = true;
  std::string message_;
  int error_number_ = 0;
};

// A value, or the Status of the failure that prevented it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}            // NOLINT: implicit on purpose
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT: must not be ok

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace tavro
