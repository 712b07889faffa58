#pragma once
// The harness the pseudo-terminal benchmarks share: a child process on a
// pseudo-terminal of 80 x 25 with a chosen TERM and a UTF-8 locale, the
// parent reading and counting everything the child writes to the terminal.
//
// Two pipes let the child mark the end of each step: it writes a report line
// and waits for the parent's acknowledgement, so the parent can count the
// bytes of one step before the next one begins.
#include <poll.h>
#include <pty.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>

namespace tavro::bench {

// --- in the child ------------------------------------------------------------

// Sends one report line to the parent.
inline void Report(int report_fd, const std::string& line) {
  const std::string text = line + "\n";
  if (::write(report_fd, text.data(), text.size()) < 0) std::_Exit(3);
}

// Waits until the parent has counted the step just reported.
inline void AwaitAck(int ack_fd) {
  char c = 0;
  while (::read(ack_fd, &c, 1) < 0) {}
}

// --- in the parent ---------------------------------------------------------------

class PtyChild {
 public:
  using Clock = std::chrono::steady_clock;

  // What NextReport found.
  enum class Next { kLine, kClosed, kSilent };

  PtyChild() = default;
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild() { Close(); }

  // Forks `child` onto a new pseudo-terminal of 80 x 25 with TERM=`term`,
  // LC_ALL=C.UTF-8 and no NO_COLOR. The child gets the write end of the
  // report pipe and the read end of the acknowledgement pipe; it must end
  // with _Exit (it is ended with _Exit(0) should it return).
  bool Start(const std::string& term, const std::function<void(int report_fd, int ack_fd)>& child, std::string* error) {
    int report[2];
    int ack[2];
    if (::pipe(report) != 0) {
      *error = "pipe failed";
      return false;
    }
    if (::pipe(ack) != 0) {
      ::close(report[0]);
      ::close(report[1]);
      *error = "pipe failed";
      return false;
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      for (int fd : {report[0], report[1], ack[0], ack[1]}) ::close(fd);
      *error = "forkpty failed";
      return false;
    }
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(ack[1]);
      ::setenv("TERM", term.c_str(), 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::unsetenv("NO_COLOR");
      child(report[1], ack[0]);
      std::_Exit(0);
    }
    ::close(report[1]);
    ::close(ack[0]);
    report_ = report[0];
    ack_ = ack[1];
    return true;
  }

  int master() const { return master_; }
  pid_t pid() const { return pid_; }
  // When the terminal last had something to read.
  Clock::time_point last_output() const { return last_output_; }

  // Reads what the terminal has until it has been quiet for `quiet_ms`, and
  // gives the number of bytes read; `sink`, when given, gets the bytes too.
  std::size_t Drain(int quiet_ms, std::string* sink = nullptr) {
    std::size_t total = 0;
    char buffer[65536];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, quiet_ms) <= 0 || (p.revents & POLLIN) == 0) return total;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return total;
      total += static_cast<std::size_t>(n);
      last_output_ = Clock::now();
      // The console asks at start-up whether the terminal repeats glyphs of
      // more than one byte (one repeated three times from the top-left
      // corner, then the cursor's position asked): answered as xterm does.
      if (std::string(buffer, static_cast<std::size_t>(n)).find("\033[6n") != std::string::npos) {
        if (::write(master_, "\033[1;5R", 6) < 0) return total;
      }
      if (sink != nullptr) sink->append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Types `keys` on the terminal, as its user would.
  void Type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) < 0) std::_Exit(3);
  }

  // Waits for the child's next report line, adding to `counted` (and to
  // `sink`) everything the terminal received meanwhile, including what the
  // step wrote that was still on its way when the line came. kClosed: the
  // child closed its end of the pipe; kSilent: 30 s went by without a word.
  Next NextReport(std::string* line, std::size_t* counted, std::string* sink = nullptr) {
    for (;;) {
      if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
        *line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        *counted += Drain(50, sink);
        return Next::kLine;
      }
      pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
      if (::poll(fds, 2, 30000) <= 0) return Next::kSilent;
      if ((fds[0].revents & POLLIN) != 0) *counted += Drain(0, sink);
      if ((fds[1].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[512];
      const ssize_t n = ::read(report_, buffer, sizeof buffer);
      if (n <= 0) return Next::kClosed;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Lets the child go on past the step it reported.
  bool Ack() { return ::write(ack_, "k", 1) == 1; }

  // Waits for the child to end and closes the terminal and the pipes.
  void Finish() {
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    Close();
  }

  // Closes the terminal and the pipes, leaving the child to itself.
  void Close() {
    for (int* fd : {&master_, &report_, &ack_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

 private:
  int master_ = -1;
  int report_ = -1;  // read end of the child's reports
  int ack_ = -1;     // write end of the acknowledgements
  pid_t pid_ = -1;
  std::string pending_;
  Clock::time_point last_output_;
};

}  // namespace tavro::bench
