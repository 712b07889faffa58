/*
 * Collects output in memory and writes it to a descriptor once 8192 bytes have gathered or a flush
 * asks for it. The first write error is remembered and later output is discarded, while callers
 * adding characters are still told they succeeded. The failure shows through sync and the stored
 * error, so Finish has to come after the last output.
 */
#include "platform/os/output_stream.h"

#include <unistd.h>

#include <cerrno>

namespace tavro::platform {
namespace {

constexpr std::size_t kKeepAtMost = 8192;

}  // namespace

void FdOutputBuffer::WriteKept() {
  std::size_t done = 0;
  while (error_ == 0 && done < kept_.size()) {
    const ssize_t n = ::write(fd_, kept_.data() + done, kept_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
    } else if (n == 0) {
      // A write that stores nothing sets no errno; without an error here the loop would repeat
      // forever.
      error_ = EIO;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // After a failure nothing more is kept: the output is lost either way.
  kept_.clear();
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
  // An eof argument carries no character to keep; not_eof turns it into a value that means
  // success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  kept_ += traits_type::to_char_type(c);
  if (kept_.size() >= kKeepAtMost) WriteKept();
  return c;
}

std::streamsize FdOutputBuffer::xsputn(const char* s, std::streamsize n) {
  kept_.append(s, static_cast<std::size_t>(n));
  // Tested after appending, so a long string is kept whole and may take the buffer well past the
  // threshold before it is written.
  if (kept_.size() >= kKeepAtMost) WriteKept();
  return n;
}

int FdOutputBuffer::sync() {
  WriteKept();
  return error_ == 0 ? 0 : -1;
}

StandardOutput::StandardOutput() : buffer_(STDOUT_FILENO), stream_(&buffer_) {}

int StandardOutput::Finish() {
  stream_.flush();
  return buffer_.error();
}

}  // namespace tavro::platform
