/*
 * Maps errno values to DOS error numbers and wraps one, with the place of the failure, in an
 * exception whose what() is the finished report line. FromErrno passes the place through as given
 * and adds no system reason: ENOENT with "opening X" gives "Runtime error 002 at opening X."
 */
#include "platform/runtime_error.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace tavro::platform {

int DosErrorFromErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kDosAccessDenied;
    case ENOSPC:
    case EFBIG:
      return kDosDiskWriteError;
    case EROFS:
      return kDosWriteProtected;
    case ENXIO:
    case ENODEV:
      return kDosDriveNotReady;
    default:
      return kDosGeneralFailure;
  }
}

std::string FormatRuntimeError(int number, std::string_view place) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  std::string text = "Runtime error ";
  text += digits;
  text += " at ";
  text += place;
  text += '.';
  return text;
}

// The message is formatted from `place` in the base class, which is initialised before the member
// takes the string over.
RuntimeError::RuntimeError(int number, std::string place)
    : std::runtime_error(FormatRuntimeError(number, place)), number_(number), place_(std::move(place)) {}

RuntimeError RuntimeError::FromErrno(int errno_value, std::string place) {
  return RuntimeError(DosErrorFromErrno(errno_value), std::move(place));
}

}  // namespace tavro::platform
