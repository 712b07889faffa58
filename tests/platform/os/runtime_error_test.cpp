// The run-time error report and the DOS numbers for system errors.

#include "platform/os/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavro::platform {
namespace {

TEST(RuntimeError, ReportLine) {
  EXPECT_EQ(RuntimeError(5, "writing FILE_ID.DIZ").Message(), "Runtime error 005 at writing FILE_ID.DIZ.");
  EXPECT_EQ(RuntimeError(101, "writing DESC.SDI").Message(), "Runtime error 101 at writing DESC.SDI.");
  EXPECT_EQ(FormatRuntimeError(2, "opening x"), "Runtime error 002 at opening x.");
  // The reason in words follows the place; the number stays the DOS one.
  const RuntimeError error = RuntimeError::FromErrno(ENOSPC, "writing FILE_ID.DIZ");
  EXPECT_EQ(error.Number(), 101);
  EXPECT_EQ(error.Message(), "Runtime error 101 at writing FILE_ID.DIZ (no space left on device).");
  const RuntimeError refused(5, "opening FILE_ID.DIZ", "not a regular file");
  EXPECT_EQ(refused.Number(), 5);
  EXPECT_EQ(refused.Message(), "Runtime error 005 at opening FILE_ID.DIZ (not a regular file).");
}

TEST(RuntimeError, DosNumbersForSystemErrors) {
  const struct {
    int errno_value;
    int dos;
  } cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5}, {EPERM, 5},    {EISDIR, 5},  {ENOSPC, 101},
      {EFBIG, 101}, {EROFS, 150}, {ENXIO, 152}, {ENODEV, 152}, {EIO, 162},  {EINVAL, 162}, {ELOOP, 162},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorFromErrno(c.errno_value), c.dos) << "errno " << c.errno_value;
}

}  // namespace
}  // namespace tavro::platform
