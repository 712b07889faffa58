#include "platform/terminal/terminal_input.h"

#include <curses.h>
#include <term.h>
#undef move

#include <poll.h>
#include <unistd.h>

#include <langinfo.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "platform/terminal/terminal_output.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/utf8.h"

namespace tavro::platform {
namespace {

// Every button is asked for, though only the left one is used: ncurses waits for
// the next input after a report it was not asked for, and the screen would stay
// as it was until then.
constexpr mmask_t kMouseEvents = ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION;
// A paste that stops this long before its closing bracket is taken as it stands.
constexpr int kPasteIdleMs = 1000;
// After the terminal reported input this many times and none could be read, it is gone.
constexpr int kEmptyReadsOfAGoneTerminal = 3;
// Bytes handed back to curses at once (its input queue holds little more).
constexpr std::size_t kGiveBackSlice = 96;

// The terminal's key table as ncurses holds it.
class CursesKeyTable final : public KeyTable {
 public:
  std::optional<std::string> Capability(const std::string& name) override {
    const char* value = terminal_output::Capability(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  int Defined(const std::string& sequence) override { return key_defined(sequence.c_str()); }
  void Define(const std::string& sequence, int code) override { define_key(sequence.c_str(), code); }
};

std::uint64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

bool StartsWith(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

void TerminalInput::SetUp(bool utf8, const std::string& term) {
  utf8_ = utf8;
  const char* codeset = nl_langinfo(CODESET);
  ascii_locale_ = !utf8 && (std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0 ||
                            std::strcmp(codeset, "US-ASCII") == 0);
  CursesKeyTable table;
  runtime_keys_ = BindRuntimeKeys(table);
  mouse_present_ = mousemask(kMouseEvents, nullptr) != 0 && has_mouse();
  mouseinterval(0);
  // Mouse reports are read here rather than by ncurses (see ReadMouseReport).
  if (mouse_present_) {
    define_key(kX10MouseSequence, kX10MouseKeyCode);
    define_key(kSgrMouseSequence, kSgrMouseKeyCode);
  }

  // Bracketed paste: the entry's own switches (BE, BD), or xterm's where
  // the entry predates them but the terminal family has it.
  const char* on = terminal_output::Capability("BE");
  const char* off = terminal_output::Capability("BD");
  if (on != nullptr && off != nullptr) {
    paste_on_ = on;
    paste_off_ = off;
  } else {
    for (const char* family : {"xterm", "screen", "tmux", "rxvt"}) {
      if (StartsWith(term.c_str(), family)) {
        paste_on_ = "\033[?2004h";
        paste_off_ = "\033[?2004l";
      }
    }
  }
}

std::string TerminalInput::ModesOn() const {
  std::string bytes;
  if (mouse_present_) bytes += "\033[?1002h";  // button-event tracking: drags
  bytes += paste_on_;
  return bytes;
}

std::string TerminalInput::ModesOff() const {
  std::string bytes;
  if (mouse_present_) bytes += "\033[?1002l";
  bytes += paste_off_;
  return bytes;
}

bool TerminalInput::TerminalGone() {
  pollfd ends[2] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}};
  if (::poll(ends, 2, 0) <= 0) return false;
  for (const pollfd& end : ends) {
    if ((end.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  }
  return false;
}

std::optional<CursesInput> TerminalInput::ReadUtf8Bytes() {
  const int lead = getch();
  if (lead == ERR) return std::nullopt;
  if (lead >= KEY_MIN) return CursesInput{static_cast<std::uint32_t>(lead), true};
  if (lead < 0x80) return CursesInput{static_cast<std::uint32_t>(lead), false};
  std::string bytes(1, static_cast<char>(lead));
  // The rest of the sequence normally comes in the same read; a slow link
  // gets the escape delay.
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(get_escdelay(), 1));
  while (IsUtf8CutShort(bytes, 0)) {
    int c = getch();
    while (c == ERR && NowMs() < deadline) {
      terminal_signals::WaitForInput(STDIN_FILENO, POLLIN, static_cast<int>(deadline - NowMs()));
      c = getch();
    }
    if (c == ERR) break;
    if (c >= KEY_MIN || (c & 0xC0) != 0x80) {
      ungetch(c);  // not part of the sequence: read as itself next
      break;
    }
    bytes.push_back(static_cast<char>(c));
  }
  const std::optional<Utf8Sequence> decoded = DecodeUtf8At(bytes, 0);
  const char32_t code_point = decoded && decoded->length == bytes.size() ? decoded->code_point : U'\uFFFD';
  return CursesInput{static_cast<std::uint32_t>(code_point), false};
}

std::optional<CursesInput> TerminalInput::Read(bool wait) {
  wint_t value = 0;
  std::optional<CursesInput> read;
  if (ascii_locale_) {
    read = ReadUtf8Bytes();
  } else if (const int result = get_wch(&value); result == OK || result == KEY_CODE_YES) {
    read = CursesInput{static_cast<std::uint32_t>(value), result == KEY_CODE_YES};
  }
  if (read) {
    expecting_input_ = false;
    empty_reads_ = 0;
    return read;
  }
  if (!wait) return std::nullopt;
  if (GiveBackSome()) return std::nullopt;
  if (expecting_input_ && ++empty_reads_ >= kEmptyReadsOfAGoneTerminal) {
    terminal_signals::RequestTermination(SIGHUP);  // readable, yet nothing to read: end of file
    return std::nullopt;
  }
  const short revents = terminal_signals::WaitForInput(STDIN_FILENO, POLLIN, -1);
  if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    terminal_signals::RequestTermination(SIGHUP);  // the terminal is gone
  } else {
    expecting_input_ = (revents & POLLIN) != 0;
  }
  return std::nullopt;
}

void TerminalInput::Unget(CursesInput input) {
  if (input.is_key_code) {
    ungetch(static_cast<int>(input.value));
  } else if (ascii_locale_) {
    // Back as the bytes it was read from; ungetch puts each in front.
    std::string bytes;
    AppendUtf8(bytes, static_cast<char32_t>(input.value));
    for (std::size_t i = bytes.size(); i-- > 0;) ungetch(static_cast<unsigned char>(bytes[i]));
  } else {
    unget_wch(static_cast<wchar_t>(input.value));
  }
}

bool TerminalInput::GiveBackSome() {
  if (given_back_.empty()) return false;
  const std::string_view opening = kPasteStartSequence;
  // A paste among the bytes is collected here: curses would not take its
  // opening bracket from given-back bytes, and its text would become keys.
  if (given_back_.compare(0, opening.size(), opening) == 0) {
    paste_given_back_ = true;
    return true;
  }
  std::size_t length = std::min(given_back_.size(), kGiveBackSlice);
  if (const std::size_t paste = given_back_.find(opening); paste < length) {
    length = paste;
  } else if (length < given_back_.size()) {
    // End the slice before an escape sequence or a character's first byte.
    std::size_t cut = length;
    while (cut > 1 && given_back_[cut] != '\033') --cut;
    if (cut <= 1) {
      cut = length;
      while (cut > 1 && (static_cast<unsigned char>(given_back_[cut]) & 0xC0) == 0x80) --cut;
    }
    length = cut;
  }
  // ungetch puts a byte in front of the others: the slice goes in backwards.
  for (std::size_t i = length; i-- > 0;) ungetch(static_cast<unsigned char>(given_back_[i]));
  given_back_.erase(0, length);
  return true;
}

TerminalInputItem TerminalInput::ReadPaste(bool from_given_back) {
  PasteCollector paste;
  // A pasted text in an ASCII locale is taken as UTF-8, as typed text is.
  if (!utf8_ && !ascii_locale_) {
    paste = PasteCollector([](std::uint8_t byte) -> char32_t {
      const wint_t c = ::btowc(byte);
      return c == WEOF ? 0 : static_cast<char32_t>(c);
    });
  }
  if (from_given_back) {
    // The bytes after the opening bracket come first; the rest is still to be read.
    const std::string bytes = given_back_.substr(std::string_view(kPasteStartSequence).size());
    given_back_.clear();
    paste.Feed(bytes);
  }
  char buffer[65536];
  while (!paste.finished()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, kPasteIdleMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {  // the closing bracket (or the rest of an opening one) never came: take what did
      paste.EndOfInput();
      break;
    }
    if (ready > 0 && (input.revents & POLLIN) != 0) {
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        paste.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    }
    terminal_signals::RequestTermination(SIGHUP);  // end of file or an error: the terminal is gone
    return {};
  }
  given_back_.insert(0, paste.remainder());
  GiveBackSome();
  TerminalInputItem item;
  item.kind = TerminalInputItem::Kind::kPaste;
  item.text = paste.text();
  return item;
}

TerminalInputItem TerminalInput::ReadMouseReport(bool sgr) {
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(get_escdelay(), 1));
  // The next byte of the report, or ERR once the escape delay is over.
  auto next = [&] {
    int c = getch();
    while (c == ERR) {
      const std::uint64_t now = NowMs();
      if (now >= deadline) return ERR;
      terminal_signals::WaitForInput(STDIN_FILENO, POLLIN, static_cast<int>(deadline - now));
      c = getch();
    }
    return c;
  };
  std::optional<MouseReport> report;
  if (sgr) {
    std::string parameters;
    for (;;) {
      const int c = next();
      if (c == ERR) return {};  // cut short: dropped, and what comes later is read as itself
      if (c == 'M' || c == 'm') {
        report = DecodeSgrMouseReport(parameters, static_cast<char>(c));
        break;
      }
      if (!((c >= '0' && c <= '9') || c == ';') || parameters.size() >= 24) {
        ungetch(c);  // not a report's: the report is dropped, the input kept
        return {};
      }
      parameters.push_back(static_cast<char>(c));
    }
  } else {
    std::uint8_t bytes[3] = {};
    for (std::uint8_t& byte : bytes) {
      const int c = next();
      if (c == ERR) return {};
      if (c < 0 || c > 0xFF) {
        ungetch(c);  // a key, not a report's byte
        return {};
      }
      byte = static_cast<std::uint8_t>(c);
    }
    report = DecodeX10MouseReport(bytes[0], bytes[1], bytes[2]);
  }
  if (!report) return {};
  TerminalInputItem item;
  item.kind = TerminalInputItem::Kind::kMouse;
  item.action = report->action;
  item.x = report->x;
  item.y = report->y;
  return item;
}

TerminalInputItem TerminalInput::Next(bool wait) {
  const std::optional<CursesInput> input = Read(wait);
  if (!input) {
    if (!paste_given_back_) return {};
    paste_given_back_ = false;
    return ReadPaste(true);
  }
  if (input->is_key_code && input->value == static_cast<std::uint32_t>(kX10MouseKeyCode)) return ReadMouseReport(false);
  if (input->is_key_code && input->value == static_cast<std::uint32_t>(kSgrMouseKeyCode)) return ReadMouseReport(true);
  const DecodedInput decoded = DecodeInput(*input, runtime_keys_);
  TerminalInputItem item;
  switch (decoded.kind) {
    case InputKind::kResize: item.kind = TerminalInputItem::Kind::kResize; break;
    case InputKind::kMouse: {
      MEVENT report{};
      if (getmouse(&report) != OK) break;
      item.kind = TerminalInputItem::Kind::kMouse;
      if ((report.bstate & BUTTON1_RELEASED) != 0) {
        item.action = MouseAction::kRelease;
      } else if ((report.bstate & BUTTON1_PRESSED) != 0) {
        item.action = MouseAction::kPress;
      } else if ((report.bstate & BUTTON4_PRESSED) != 0) {
        item.action = MouseAction::kWheelUp;
      } else if ((report.bstate & BUTTON5_PRESSED) != 0) {
        item.action = MouseAction::kWheelDown;
      } else if ((report.bstate & REPORT_MOUSE_POSITION) != 0) {
        item.action = MouseAction::kMove;
      }
      item.x = report.x;
      item.y = report.y;
      break;
    }
    case InputKind::kEscape: {
      EscapeFollower follower;
      while (!follower.Feed(Read(false))) {}
      if (follower.replay()) Unget(*follower.replay());
      if (follower.key()) {
        item.kind = TerminalInputItem::Kind::kKey;
        item.key = *follower.key();
      }
      break;
    }
    case InputKind::kPasteStart: return ReadPaste(false);
    case InputKind::kUntypable: item.kind = TerminalInputItem::Kind::kUntypable; break;
    case InputKind::kKey:
      item.kind = TerminalInputItem::Kind::kKey;
      item.key = decoded.key;
      break;
    case InputKind::kIgnored: break;
  }
  return item;
}

}  // namespace tavro::platform
