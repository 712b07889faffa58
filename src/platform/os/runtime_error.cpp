/*
 * Builds the exception for a failed file operation from an errno value, the operation's name and
 * the system's reason. FromErrno picks the DOS number and the reason, the delegating constructor
 * joins operation and reason into a place, and the main constructor formats the whole line as
 * what().
 */
#include "platform/os/runtime_error.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tavro::platform {

int DosErrorFromErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kDosAccessDenied;
    case ENOSPC:
    case EFBIG: return kDosDiskWriteError;
    case EROFS: return kDosWriteProtected;
    case ENXIO:
    case ENODEV: return kDosDriveNotReady;
    default: return kDosGeneralFailure;
  }
}

std::string FormatRuntimeError(int number, std::string_view place) {
  char digits[16];
  // Three digits are a minimum width: 2 gives "002". The buffer holds the longest int with its
  // sign.
  std::snprintf(digits, sizeof digits, "%03d", number);
  std::string text = "Runtime error ";
  text += digits;
  text += " at ";
  text += place;
  text += '.';
  return text;
}

std::string ErrnoWords(int errno_value) {
  std::string words = std::strerror(errno_value);
  // The cast keeps a byte above 127 from reaching tolower as a negative value, which is undefined.
  if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

namespace {

std::string PlaceWithReason(std::string_view operation, std::string_view reason) {
  std::string place(operation);
  place += " (";
  place += reason;
  place += ')';
  return place;
}

}  // namespace

// The base class is initialised first, so the text is formatted before `place` is moved from.
RuntimeError::RuntimeError(int number, std::string place)
    : std::runtime_error(FormatRuntimeError(number, place)), number_(number), place_(std::move(place)) {}

RuntimeError::RuntimeError(int number, std::string_view operation, std::string_view reason)
    : RuntimeError(number, PlaceWithReason(operation, reason)) {}

// ENOSPC with "writing X" gives "Runtime error 101 at writing X (no space left on device)."
RuntimeError RuntimeError::FromErrno(int errno_value, std::string_view operation) {
  return RuntimeError(DosErrorFromErrno(errno_value), operation, ErrnoWords(errno_value));
}

}  // namespace tavro::platform
