#pragma once
// The program's way of stopping on a failed description-file operation: a
// DOS error number and the place of the failing operation. main() catches
// it, restores the terminal, prints Message() on standard output and exits
// with Number() as the exit code.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavro::platform {

// DOS error numbers the program reports.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosDiskWriteError = 101;  // a write stored fewer bytes than asked
inline constexpr int kDosWriteProtected = 150;  // 150 + critical error 0
inline constexpr int kDosDriveNotReady = 152;   // 150 + critical error 2
inline constexpr int kDosGeneralFailure = 162;  // 150 + critical error 12

// The DOS error number for a POSIX errno value: ENOENT 2, ENOTDIR 3,
// EMFILE/ENFILE 4, EACCES/EPERM/EISDIR 5, ENOSPC/EFBIG 101, EROFS 150,
// ENXIO/ENODEV 152, EIO and anything else 162.
int DosErrorFromErrno(int errno_value);

// "Runtime error NNN at PLACE." with the number as three decimal digits.
std::string FormatRuntimeError(int number, std::string_view place);

// The system's words for `errno_value`, starting in lower case ("no space
// left on device"), for the reason in a place.
std::string ErrnoWords(int errno_value);

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, std::string place);
  // The place is "OPERATION (REASON)": "opening FILE_ID.DIZ (not a regular file)".
  RuntimeError(int number, std::string_view operation, std::string_view reason);
  // The DOS number for `errno_value` (see DosErrorFromErrno); the place
  // ends with the system's words for it.
  static RuntimeError FromErrno(int errno_value, std::string_view operation);

  int Number() const { return number_; }
  const std::string& Place() const { return place_; }
  // The report line without its line end.
  std::string Message() const { return what(); }

 private:
  int number_;
  std::string place_;
};

}  // namespace tavro::platform
