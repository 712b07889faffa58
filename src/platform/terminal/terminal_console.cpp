#include "platform/terminal/terminal_console.h"

#include <curses.h>
#include <term.h>
// <term.h> defines a macro for every terminfo capability name; keep such
// names (lines, columns, bell, tab ...) out of this file. curses' move()
// macro would swallow std::move.
#undef move

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "platform/key_codes.h"
#include "platform/os/ending_signal_cleanup.h"
#include "platform/terminal/terminal_check.h"
#include "platform/terminal/terminal_console_impl.h"
#include "platform/terminal/terminal_signals.h"

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps its colour-pair table until the process ends; in a
// sanitizer build that is not a leak worth reporting (or printing about).
extern "C" const char* __lsan_default_suppressions() { return "leak:tsearch\nleak:libncursesw\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// Under TERM=linux ncurses loads the console mouse library and unloads it
// again; the fast unwinder cannot walk through its frames, so the
// suppression above would not see libncursesw in the stack of what it keeps.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace tavro::platform {

using terminal_output::AppendCapability;
using terminal_output::Capability;
using terminal_output::WriteAll;
using terminal_signals::TerminalState;

namespace {

// Shorter tones are clicks (the key click, the slide-in title's steps): a
// terminal bell cannot click, and a bell for each would be a din.
constexpr int kShortestRungToneMs = 50;

// The keys that leave the program from the notice of a terminal too small.
bool LeavesTheSizeNotice(int key) {
  return key == key::kEscape || key == 'q' || key == 'Q' || key == key::kF10 || key == key::kCtrlC;
}

std::uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

GlyphTerminal GlyphTerminalOfCurses(bool utf8) {
  GlyphTerminal terminal;
  terminal.utf8 = utf8;
  if (const char* acsc = Capability("acsc")) terminal.acsc = acsc;
  AppendCapability(terminal.smacs, Capability("smacs"));
  AppendCapability(terminal.rmacs, Capability("rmacs"));
  AppendCapability(terminal.enacs, Capability("enacs"));
  terminal.locale_form = LocaleForm;
  return terminal;
}

termios g_user_modes;

void (*g_previous_terminate_handler)() = nullptr;
bool g_exit_hooks_installed = false;

void ShutDownAtExit() {
  if (TerminalConsole::Impl::open_instance != nullptr) TerminalConsole::Impl::open_instance->ShutDown();
}

void ShutDownOnTerminate() {
  ShutDownAtExit();
  if (g_previous_terminate_handler != nullptr) g_previous_terminate_handler();
  std::abort();
}

}  // namespace

TerminalConsole::Impl* TerminalConsole::Impl::open_instance = nullptr;

// --- start-up and shut-down --------------------------------------------------

Status TerminalConsole::Impl::Start() {
  if (open_instance != nullptr) return Status::Fail("the terminal is in use already");
  if (::isatty(STDIN_FILENO) == 0) return Status::Fail("standard input is not a terminal");
  if (::isatty(STDOUT_FILENO) == 0) return Status::Fail("standard output is not a terminal");
  const char* user_term = std::getenv("TERM");
  if (user_term == nullptr || user_term[0] == '\0') return Status::Fail("TERM is not set");
  const TerminalType type = ResolveTerminalType(user_term);
  substitution_notice_ = type.substituted ? platform::SubstitutionNotice(user_term, type.entry) : std::string();
  const char* term = type.entry.c_str();

  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    return Status::Fail("terminal type \"" + std::string(term) + "\" is not known to terminfo");
  }
  const bool addressable = Capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) return Status::Fail("terminal type \"" + std::string(term) + "\" cannot place the cursor");

  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  ::tcgetattr(STDIN_FILENO, &g_user_modes);

  terminal_signals::Install();
  use_tioctl(TRUE);
  screen_ = newterm(term, stdout, stdin);
  if (screen_ == nullptr) {
    terminal_signals::Uninstall();
    return Status::Fail("cannot start full-screen mode on terminal type \"" + std::string(term) + "\"");
  }
  set_term(screen_);
  open_instance = this;
  active_ = true;
  if (!g_exit_hooks_installed) {
    g_exit_hooks_installed = true;
    std::atexit(ShutDownAtExit);
    g_previous_terminate_handler = std::set_terminate(ShutDownOnTerminate);
  }

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(EscapeDelayMs(std::getenv("ESCDELAY")));

  glyphs_.emplace(GlyphTerminalOfCurses(utf8_));
  display_.SetUp(*glyphs_);
  input_.SetUp(utf8_, type.entry);
  linux_console_ = std::strncmp(term, "linux", 5) == 0;
  bell_.clear();
  AppendCapability(bell_, Capability("bel"));
  if (bell_.empty()) bell_ = "\a";

  PrepareEmergencyRestore();
  terminal_signals::SetTerminalState(TerminalState::kFullScreen);

  Relayout(true);
  WriteAll(ModesOn());  // after the first refresh, which switches ncurses' own mouse mode on
  display_.RequestLargeEnough();
  return Status::Ok();
}

std::string TerminalConsole::Impl::ModesOn() const { return input_.ModesOn(); }

std::string TerminalConsole::Impl::ModesOff() const { return input_.ModesOff() + display_.ShapeReset(); }

void TerminalConsole::Impl::PrepareEmergencyRestore() {
  std::string bytes = ModesOff();
  if (input_.mouse_present()) bytes += "\033[?1006l\033[?1000l";
  AppendCapability(bytes, Capability("sgr0"));
  // The frame writer may have left a scroll region set.
  if (const char* region = Capability("csr")) AppendCapability(bytes, tiparm(region, 0, LINES - 1));
  AppendCapability(bytes, Capability("rmacs"));
  AppendCapability(bytes, Capability("cnorm"));
  AppendCapability(bytes, Capability("rmcup"));
  AppendCapability(bytes, Capability("rmkx"));
  bytes += display_.SizeBack();
  terminal_signals::PrepareRestore(bytes, g_user_modes);
}

void TerminalConsole::Impl::ShutDown() {
  if (!active_) return;
  active_ = false;
  WriteAll(ModesOff());
  display_.Forget();
  curs_set(1);
  endwin();
  terminal_signals::SetTerminalState(TerminalState::kUser);
  WriteAll(display_.SizeBack());
  // Ending signals keep their handlers (which now only end the program)
  // until the console is released.
  terminal_signals::ReleaseJobControl();
}

void TerminalConsole::Impl::ReleaseCurses() {
  ShutDown();
  terminal_signals::Uninstall();
  if (screen_ != nullptr) {
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (open_instance == this) open_instance = nullptr;
}

// --- signals -------------------------------------------------------------------

void TerminalConsole::Impl::ServiceSignals() {
  if (terminal_signals::PendingTermination() == 0 && active_ && TerminalInput::TerminalGone()) {
    terminal_signals::RequestTermination(SIGHUP);
  }
  if (const int signal_number = terminal_signals::PendingTermination(); signal_number != 0) {
    terminal_signals::ArmDeadline(signal_number);
    ending_signal_cleanup::RemoveRemembered();
    ShutDown();
    std::exit(128 + signal_number);
  }
  if (!active_ || handed_over_) return;
  if (terminal_signals::TakeSuspendRequest()) Suspend();
  if (terminal_signals::TakeContinued()) {
    // Stopped and continued by someone else: the terminal may show anything.
    reset_prog_mode();
    Relayout(true);
    WriteAll(ModesOn());
  }
  if (terminal_signals::TakeResized()) Relayout(false);
}

void TerminalConsole::Impl::LeaveFullScreen() {
  WriteAll(ModesOff());
  display_.Forget();
  def_prog_mode();
  endwin();
  terminal_signals::SetTerminalState(TerminalState::kUser);
}

void TerminalConsole::Impl::ReturnToFullScreen() {
  reset_prog_mode();
  terminal_signals::SetTerminalState(TerminalState::kFullScreen);
  display_.Forget();
  Relayout(true);
  WriteAll(ModesOn());
}

void TerminalConsole::Impl::Suspend() {
  LeaveFullScreen();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &default_action, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &ours, nullptr);
  (void)terminal_signals::TakeContinued();
  ReturnToFullScreen();
}

void TerminalConsole::Impl::Relayout(bool force) {
  if (display_.ApplySize(force)) {
    mouse_.Reset();             // a button held before is not held on the new layout
    PrepareEmergencyRestore();  // the start-up size to ask back, the whole screen's scroll region
  }
}

// --- drawing -------------------------------------------------------------------

void TerminalConsole::Impl::Present(const Grid& grid) {
  if (finished_) throw std::logic_error("terminal console: presented after the final screen");
  display_.Keep(grid);
  ServiceSignals();
  if (!active_ || handed_over_) return;
  display_.Draw();
}

void TerminalConsole::Impl::SetCursor(CursorShape shape, int column, int row) {
  display_.SetCursor(shape, column, row);
}

// --- input -----------------------------------------------------------------------

std::optional<InputEvent> TerminalConsole::Impl::NextEvent(bool wait) {
  if (finished_) throw std::logic_error("terminal console: input read after the final screen");
  for (;;) {
    ServiceSignals();
    if (active_ && !handed_over_) display_.FlushCursor();
    TerminalInputItem item = input_.Next(wait);
    using Kind = TerminalInputItem::Kind;
    if (!wait && item.kind == Kind::kNothing) return std::nullopt;
    switch (item.kind) {
      case Kind::kResize: Relayout(false); break;
      case Kind::kMouse:
        if (display_.too_small()) break;
        if (auto event = mouse_.Feed(item.action, item.x, item.y, display_.origin_x(), display_.origin_y())) {
          return *event;
        }
        break;
      case Kind::kKey:
        if (!display_.too_small()) return InputEvent::Key(item.key);
        if (LeavesTheSizeNotice(item.key)) LeaveFromSizeNotice();
        break;
      case Kind::kPaste:
        if (!display_.too_small()) {
          InputEvent paste;
          paste.kind = EventKind::kPaste;
          paste.text = std::move(item.text);
          return paste;
        }
        break;
      case Kind::kUntypable:
        if (!display_.too_small()) WriteAll(bell_);  // not a character the program takes
        break;
      case Kind::kNothing: break;
    }
  }
}

void TerminalConsole::Impl::LeaveFromSizeNotice() {
  const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
  ShutDown();
  std::fprintf(stderr, "tavro: %s; this one is %s.\n", TerminalDisplay::NeededSize().c_str(), size.c_str());
  std::exit(1);
}

// --- time and tones ----------------------------------------------------------------

void TerminalConsole::Impl::Sleep(int milliseconds) {
  ServiceSignals();
  if (active_ && !handed_over_) display_.FlushCursor();
  const std::uint64_t end = MonotonicMs() + static_cast<std::uint64_t>(std::max(milliseconds, 0));
  for (;;) {
    const std::uint64_t now = MonotonicMs();
    if (now >= end) return;
    const std::uint64_t left = end - now;
    timespec interval{static_cast<time_t>(left / 1000), static_cast<long>((left % 1000) * 1000000)};
    ::nanosleep(&interval, nullptr);
    ServiceSignals();
  }
}

void TerminalConsole::Impl::Ring(std::optional<int> frequency_hz, int duration_ms) {
  ServiceSignals();
  if (active_ && !handed_over_) display_.FlushCursor();
  std::string bytes;
  if (linux_console_ && frequency_hz) {
    // The Linux console sets its bell's pitch (Hz) and length (ms), then rings it.
    bytes += "\033[10;" + std::to_string(std::clamp(*frequency_hz, 21, 32767)) + "]";
    bytes += "\033[11;" + std::to_string(std::clamp(duration_ms, 1, 2000)) + "]";
    bytes += bell_;
    bytes += "\033[10]\033[11]";  // back to its defaults
  } else {
    bytes = bell_;
  }
  // The bell reaches the terminal in every state: full screen, handed
  // over, and after the final screen (where curses no longer writes).
  WriteAll(bytes);
  Sleep(duration_ms);
}

void TerminalConsole::Impl::Tone(int frequency_hz, int duration_ms) {
  // A click cannot sound here, but it paces what the screen does (the
  // slide-in title's steps), so it keeps its time as a wait.
  if (duration_ms < kShortestRungToneMs) {
    Sleep(duration_ms);
    return;
  }
  Ring(frequency_hz, duration_ms);
}

void TerminalConsole::Impl::Beep() {
  if (linux_console_) {
    // 800 Hz for 150 ms, then 600 Hz for 100 ms.
    Ring(800, 150);
    Ring(600, 100);
    return;
  }
  Ring(std::nullopt, 250);  // as long as the two tones of the PC speaker
}

void TerminalConsole::Impl::Bell() {
  ServiceSignals();
  if (active_ && !handed_over_) display_.FlushCursor();
  WriteAll(bell_);
}

// ---------------------------------------------------------------------------------

Result<std::unique_ptr<TerminalConsole>> TerminalConsole::Open() {
  auto impl = std::make_unique<Impl>();
  if (Status started = impl->Start(); !started) return started;
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(std::move(impl)));
}

TerminalConsole::TerminalConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalConsole::~TerminalConsole() { impl_->ReleaseCurses(); }

void TerminalConsole::Present(const Grid& grid) { impl_->Present(grid); }
void TerminalConsole::SetCursor(CursorShape shape, int column, int row) { impl_->SetCursor(shape, column, row); }
InputEvent TerminalConsole::ReadEvent() { return *impl_->NextEvent(true); }
std::optional<InputEvent> TerminalConsole::PollEvent() { return impl_->NextEvent(false); }
void TerminalConsole::Tone(int frequency_hz, int duration_ms) { impl_->Tone(frequency_hz, duration_ms); }
// The key click cannot sound on a terminal, and it paces nothing: no wait.
void TerminalConsole::KeyClick(int, int) {}
void TerminalConsole::Beep() { impl_->Beep(); }
void TerminalConsole::Bell() { impl_->Bell(); }
void TerminalConsole::Sleep(int milliseconds) { impl_->Sleep(milliseconds); }
std::uint64_t TerminalConsole::NowMs() { return MonotonicMs(); }
const std::string& TerminalConsole::SubstitutionNotice() const { return impl_->substitution_notice(); }
bool TerminalConsole::MousePresent() const { return impl_->mouse_present(); }
int TerminalConsole::HandOver(bool clear_first, const std::function<int()>& body) {
  return impl_->HandOver(clear_first, body);
}
void TerminalConsole::WriteHandedOver(std::string_view text) { impl_->WriteHandedOver(text); }
void TerminalConsole::WaitForKeyHandedOver(std::string_view prompt) { impl_->WaitForKeyHandedOver(prompt); }
void TerminalConsole::ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) {
  impl_->ShowFinalScreen(grid, last_row, cursor_row);
}

}  // namespace tavro::platform
