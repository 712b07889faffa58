#pragma once
// Standard output for the modes that print text (--help, --version, the
// batch mode), kept in the process's own buffer and written with write(2),
// so that a failed write is remembered with its reason however much is
// done between it and the end: a script that redirects to a full disk or a
// closed pipe learns that it lost output.

#include <ostream>
#include <streambuf>
#include <string>

namespace tavro::platform {

class FdOutputBuffer : public std::streambuf {
 public:
  explicit FdOutputBuffer(int fd) : fd_(fd) {}
  FdOutputBuffer(const FdOutputBuffer&) = delete;
  FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

  // The errno of the first failed write; 0 while none failed.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;  // writes what is kept; -1 once a write has failed

 private:
  void WriteKept();

  int fd_;
  int error_ = 0;
  std::string kept_;
};

class StandardOutput {
 public:
  StandardOutput();
  std::ostream& stream() { return stream_; }
  // Flushes; 0, or the errno of the first write that failed.
  int Finish();

 private:
  FdOutputBuffer buffer_;
  std::ostream stream_;
};

}  // namespace tavro::platform
