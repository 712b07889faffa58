/*
 * Shows a character grid centred on a curses screen, turns terminal input into events, and gives
 * the terminal back when done. After a successful Start, Present stores and paints a grid and
 * SetCursor only records a position, which is applied before the console waits or sleeps. Signal
 * handlers leave flags that ServiceSignals acts on from the normal flow of calls. Suspension and
 * HandOver share one pair of steps for leaving and re-entering full screen. ShutDown ends that
 * mode once, and the final screen is then written as plain terminal output, without curses
 * drawing.
 */
#include "platform/terminal_console.h"

#include <curses.h>
#include <term.h>
// <term.h> defines a macro for every terminfo capability name; keep such
// names (lines, columns, bell, tab ...) out of this file. curses' move()
// macro would swallow std::move.
#undef move

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/key_decoder.h"
#include "platform/terminal_attributes.h"

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps its colour-pair table until the process ends; in a
// sanitizer build that is not a leak worth reporting (or printing about).
extern "C" const char* __lsan_default_suppressions() { return "leak:tsearch\nleak:libncursesw\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace tavro::platform {
namespace {

// ---------------------------------------------------------------------------
// Signals. Handlers only set flags (and, for crashes, restore the terminal
// with async-signal-safe calls); the console acts on the flags whenever it
// is called, and its input wait wakes up for them.

volatile std::sig_atomic_t g_terminate_signal = 0;
// The handlers do no terminal work for these requests, because curses functions are not
// async-signal-safe. ServiceSignals clears a flag before acting on it, so a signal that arrives
// during the work is seen next time.
volatile std::sig_atomic_t g_suspend_requested = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_resized = 0;

// What a crash handler writes to put the terminal back: prepared at start-up.
volatile std::sig_atomic_t g_terminal_taken = 0;
// Fixed storage, because a signal handler must neither allocate memory nor ask terminfo for the
// sequences.
char g_emergency_bytes[512];
std::size_t g_emergency_length = 0;
struct termios g_user_termios;

constexpr std::array<int, 4> kTerminateSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Clears the flag first, so a second fault during the restore does not start it again. A failed
// write ends the loop, but the user's terminal modes are still put back.
void EmergencyRestore() {
  if (g_terminal_taken == 0) return;
  g_terminal_taken = 0;
  std::size_t done = 0;
  while (done < g_emergency_length) {
    const ssize_t n = ::write(STDOUT_FILENO, g_emergency_bytes + done, g_emergency_length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_user_termios);
}

// The first signal is only noted, and ServiceSignals ends the program in an orderly way. A second
// one exits at once with the shell's convention of 128 plus the number, so SIGINT (2) gives 130.
void OnTerminateSignal(int signal_number) {
  if (g_terminate_signal != 0) {
    // A second request while the first waits for the program: stop now.
    EmergencyRestore();
    ::_exit(128 + signal_number);
  }
  g_terminate_signal = signal_number;
}
void OnSuspendSignal(int) { g_suspend_requested = 1; }
void OnContinueSignal(int) { g_continued = 1; }
void OnResizeSignal(int) { g_resized = 1; }
void OnCrashSignal(int signal_number) {
  EmergencyRestore();
  // SA_RESETHAND put the default action back: raising again ends the process as the signal would.
  ::raise(signal_number);
}

bool AnySignalPending() {
  return g_terminate_signal != 0 || g_suspend_requested != 0 || g_continued != 0 || g_resized != 0;
}

// The signals whose handlers set a flag. WaitForInput blocks this set while it looks at the flags,
// so a signal handled through a flag belongs here too.
sigset_t WakeUpSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kTerminateSignals) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

// ---------------------------------------------------------------------------
// Output helpers.

void WriteAll(const std::string& bytes) {
  // write may take only part of the bytes, so the loop goes on from where it stopped. An
  // interrupted call is repeated; another error drops the rest without a report.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A terminfo string capability, or nullptr when the terminal has none.
const char* Capability(const char* name) {
  // Reads from curses' current terminal, so it needs a successful setupterm or newterm first. Both
  // of tigetstr's failure values, null and -1, become nullptr.
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

// tputs takes a plain function with no context argument, so the destination string travels through
// this global. AppendCapability sets it just for the duration of the tputs call.
std::string* g_tputs_target = nullptr;
int AppendToTarget(int c) {
  g_tputs_target->push_back(static_cast<char>(c));
  return c;
}

// A capability with its padding processed, appended to `out`.
void AppendCapability(std::string& out, const char* value) {
  if (value == nullptr) return;
  g_tputs_target = &out;
  tputs(value, 1, AppendToTarget);
  g_tputs_target = nullptr;
}

// Encodes one code point by hand, so the result does not depend on the locale. U+2500 takes the
// three-byte branch: 0xE0|2, 0x80|0x14 and 0x80|0 give E2 94 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The locale's multibyte form of `c`, when it has one of one column.
std::optional<std::string> LocaleForm(char32_t c) {
  // A width other than 1 is refused because it would shift the rest of the row; this also turns
  // away control characters. A character the locale cannot encode makes wcrtomb return -1 and
  // gives nullopt as well.
  const auto wide = static_cast<wchar_t>(c);
  if (::wcwidth(wide) != 1) return std::nullopt;
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(buffer, wide, &state);
  if (n == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(buffer, n);
}

// The monotonic clock does not jump when the system time is set, so Sleep can compute with it. For
// 12 s and 345678901 ns the result is 12345.
std::uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

// The terminal's key table as ncurses holds it.
class CursesKeyTable final : public KeyTable {
 public:
  // The qualified call is needed: inside this class the plain name Capability means this method,
  // which hides the free function.
  std::optional<std::string> Capability(const std::string& name) override {
    const char* value = platform::Capability(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  // key_defined returns the bound code, 0 when the sequence is unbound, or -1 when it is the
  // beginning of a longer bound one.
  int Defined(const std::string& sequence) override { return key_defined(sequence.c_str()); }
  void Define(const std::string& sequence, int code) override { define_key(sequence.c_str(), code); }
};

constexpr mmask_t kMouseEvents = BUTTON1_PRESSED | BUTTON1_RELEASED | REPORT_MOUSE_POSITION;

void (*g_previous_terminate_handler)() = nullptr;
bool g_exit_hooks_installed = false;

}  // namespace

// ---------------------------------------------------------------------------

class TerminalConsole::Impl {
 public:
  // The exit and terminate hooks take no argument and find the console through this pointer. It
  // also makes Start refuse a second console while one is open.
  static Impl* open_instance;

  bool Start(std::string* error);
  void ShutDown();
  void ReleaseCurses();

  void Present(const Grid& grid);
  void SetCursor(CursorShape shape, int column, int row);
  // The next event; without `wait`, only one that is already waiting.
  std::optional<InputEvent> NextEvent(bool wait);
  void Sleep(int milliseconds);
  void Beep();
  bool mouse_present() const { return mouse_present_; }
  int HandOver(bool clear_first, const std::function<int()>& body);
  void WaitForKeyHandedOver(std::string_view prompt);
  void ShowFinalScreen(const Grid& grid, int last_row, int cursor_row);

 private:
  // How a character byte is drawn, worked out once by SetUpGlyphs so that DrawGrid only looks it
  // up.
  struct Glyph {
    wchar_t character = L' ';
    attr_t extra = A_NORMAL;  // A_ALTCHARSET for line drawing without Unicode
  };
  // The curses form of a CellLook. The table has an entry for each of the 256 attribute bytes, so
  // a cell's attribute can index it without a range check.
  struct Look {
    attr_t attributes = A_NORMAL;
    short pair = 0;
    bool blank = false;
  };

  void InstallSignalHandlers();
  void RestoreSignalHandlers();
  void SetUpColours();
  void SetUpGlyphs();
  void SetUpKeys();
  void PrepareEmergencyRestore();

  void ServiceSignals();
  void Suspend();
  void LeaveFullScreen();
  void ReturnToFullScreen();

  // Layout: reads the terminal's size; repaints everything when it changed or `force`.
  void ApplySize(bool force);
  void DrawNotice();
  void DrawGrid();
  void PlaceCursor();
  void Refresh();
  void FlushCursor();

  std::optional<CursesInput> ReadInput(bool wait);
  void WaitForInput();
  void Unget(CursesInput input);

  std::string ModesOn() const;
  std::string ModesOff() const;
  std::string CursorShapeSequence(CursorShape shape) const;
  void AppendFinalCell(std::string& out, const Cell& cell, std::optional<std::uint8_t>& current);

  SCREEN* screen_ = nullptr;
  bool active_ = false;    // full-screen mode held (between Start and ShutDown)
  bool finished_ = false;  // the final screen was written
  // True while HandOver's body runs. Painting, beeping and the handling of suspend, continue and
  // resize are held back meanwhile, because the screen belongs to the body.
  bool handed_over_ = false;
  bool utf8_ = false;
  ColourMode colour_mode_ = ColourMode::kMonochrome;
  std::array<Glyph, 256> glyphs_{};
  std::array<Look, 256> looks_{};
  std::vector<RuntimeKey> runtime_keys_;
  bool mouse_present_ = false;
  MouseTracker mouse_;
  const char* cursor_style_ = nullptr;  // terminfo Ss

  // A copy of the last grid presented. ApplySize repaints from it after a resize or a return to
  // full screen, without asking the caller.
  Grid grid_;
  bool have_grid_ = false;
  // Zero-based terminal position of the grid's top left cell, whereas grid and cursor coordinates
  // start at 1.
  int origin_x_ = 0;
  int origin_y_ = 0;
  // The size the screen was last laid out for; -1 means not yet.
  int laid_out_columns_ = -1;
  int laid_out_rows_ = -1;
  bool too_small_ = false;

  CursorShape cursor_shape_ = CursorShape::kNormal;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  // Set when the cursor's place, shape or surroundings changed, and cleared by PlaceCursor. While
  // it is false, FlushCursor writes nothing.
  bool cursor_pending_ = true;
  std::optional<CursorShape> shape_sent_;  // the DECSCUSR shape the terminal shows
  // -1 stands for unknown and makes the next curs_set go out whatever the wanted state.
  int visibility_ = -1;                    // the last curs_set value

  int start_columns_ = 0;
  int start_rows_ = 0;
  int requested_columns_ = 0;  // the size asked for at start-up, until the next change
  int requested_rows_ = 0;
  bool resized_on_request_ = false;  // then the start-up size is asked for on the way out

  // The handlers found at installation, stored at the same index as the signal in its array, so
  // RestoreSignalHandlers can walk both together.
  std::array<struct sigaction, kTerminateSignals.size()> old_terminate_{};
  std::array<struct sigaction, kCrashSignals.size()> old_crash_{};
  struct sigaction old_tstp_{}, old_cont_{}, old_winch_{};
};

TerminalConsole::Impl* TerminalConsole::Impl::open_instance = nullptr;

namespace {

void ShutDownAtExit() {
  if (TerminalConsole::Impl::open_instance != nullptr) TerminalConsole::Impl::open_instance->ShutDown();
}

// Gives the terminal back before the previous handler runs, so what that handler prints lands on
// the normal screen. abort covers the cases where there was no handler or it returned.
void ShutDownOnTerminate() {
  ShutDownAtExit();
  if (g_previous_terminate_handler != nullptr) g_previous_terminate_handler();
  std::abort();
}

}  // namespace

// --- start-up and shut-down --------------------------------------------------

bool TerminalConsole::Impl::Start(std::string* error) {
  // Writes the message only when the caller passed a string, and returns false so that each
  // refusal is a single return statement.
  const auto fail = [error](std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
  };
  if (open_instance != nullptr) return fail("the terminal is in use already");
  if (::isatty(STDIN_FILENO) == 0) return fail("standard input is not a terminal");
  if (::isatty(STDOUT_FILENO) == 0) return fail("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') return fail("TERM is not set");

  int status = 0;
  // A trial lookup, so that an unknown terminal type or a missing cup gets its own message before
  // full-screen mode is tried. The entry is freed again because newterm loads its own.
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    return fail(std::string("terminal type \"") + term + "\" is not known to terminfo");
  }
  const bool addressable = Capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) return fail(std::string("terminal type \"") + term + "\" cannot place the cursor");

  // Must come before nl_langinfo and newterm. Without it the process stays in the "C" locale,
  // where neither UTF-8 nor the user's character set would be recognised.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  ::tcgetattr(STDIN_FILENO, &g_user_termios);

  // Goes before newterm because ncurses installs its own handlers for signals that are still at
  // their default, and leaves those with a program handler alone.
  InstallSignalHandlers();
  // Lets the size reported by the terminal driver win over LINES and COLUMNS in the environment.
  use_tioctl(TRUE);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    RestoreSignalHandlers();
    return fail(std::string("cannot start full-screen mode on terminal type \"") + term + "\"");
  }
  set_term(screen_);
  // From here ShutDown has something to undo, and the hooks below can reach it.
  open_instance = this;
  active_ = true;
  // Once per process: an atexit entry cannot be withdrawn, and a second set_terminate would return
  // our own handler as the previous one, which would then call itself without end.
  if (!g_exit_hooks_installed) {
    g_exit_hooks_installed = true;
    std::atexit(ShutDownAtExit);
    g_previous_terminate_handler = std::set_terminate(ShutDownOnTerminate);
  }

  // Raw mode delivers Ctrl-C and Ctrl-Z as ordinary keys instead of signals, and nonl keeps Enter
  // distinct from Ctrl-J.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // Makes get_wch return at once when nothing is waiting. The actual waiting is done in
  // WaitForInput, which can also notice signals.
  nodelay(stdscr, TRUE);
  // Curses waits up to 25 ms after an Escape byte for the rest of a key sequence before reporting
  // Escape alone.
  set_escdelay(25);

  SetUpColours();
  SetUpGlyphs();
  SetUpKeys();
  cursor_style_ = Capability("Ss");

  mouse_present_ = mousemask(kMouseEvents, nullptr) != 0 && has_mouse();
  // Turns off click detection, which would otherwise hold back a press to see whether a release
  // makes it a click.
  mouseinterval(0);

  // Needs mouse_present_ and cursor_style_, both set above. The flag goes up only once the bytes
  // are ready, since a crash handler reads them as soon as it sees the flag.
  PrepareEmergencyRestore();
  g_terminal_taken = 1;

  start_columns_ = COLS;
  start_rows_ = LINES;
  ApplySize(true);
  WriteAll(ModesOn());  // after the first refresh, which switches ncurses' own mouse mode on
  if (too_small_) {
    // Most terminals refuse this; those that honour it report the new size with SIGWINCH.
    requested_columns_ = std::max(COLS, kScreenColumns);
    // A dimension that is already large enough is kept. With an 80 x 25 grid on a 100 x 20
    // terminal, 25 rows and 100 columns are requested; the sequence takes the rows first.
    requested_rows_ = std::max(LINES, kScreenRows);
    WriteAll("\033[8;" + std::to_string(requested_rows_) + ";" + std::to_string(requested_columns_) + "t");
  }
  return true;
}

// Also called when HandOver takes the terminal back, so the saved handlers are those in place at
// the most recent installation.
void TerminalConsole::Impl::InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal ends the wait for input
  action.sa_handler = OnTerminateSignal;
  for (std::size_t i = 0; i < kTerminateSignals.size(); ++i) {
    sigaction(kTerminateSignals[i], &action, &old_terminate_[i]);
    // A signal the user's shell ignores for the program (nohup) stays ignored.
    if (old_terminate_[i].sa_handler == SIG_IGN) sigaction(kTerminateSignals[i], &old_terminate_[i], nullptr);
  }
  action.sa_handler = OnSuspendSignal;
  sigaction(SIGTSTP, &action, &old_tstp_);
  action.sa_handler = OnContinueSignal;
  sigaction(SIGCONT, &action, &old_cont_);
  action.sa_handler = OnResizeSignal;
  sigaction(SIGWINCH, &action, &old_winch_);

  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  crash.sa_handler = OnCrashSignal;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &crash, &old_crash_[i]);
  }
}

void TerminalConsole::Impl::RestoreSignalHandlers() {
  for (std::size_t i = 0; i < kTerminateSignals.size(); ++i) {
    sigaction(kTerminateSignals[i], &old_terminate_[i], nullptr);
  }
  sigaction(SIGTSTP, &old_tstp_, nullptr);
  sigaction(SIGCONT, &old_cont_, nullptr);
  sigaction(SIGWINCH, &old_winch_, nullptr);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &old_crash_[i], nullptr);
  }
}

// Runs after newterm, and reads COLORS and COLOR_PAIRS only after start_color has set them. A
// terminal with 16 colours but just 64 pairs fails the first test and falls back to eight colours.
void TerminalConsole::Impl::SetUpColours() {
  colour_mode_ = ColourMode::kMonochrome;
  if (has_colors() && !NoColorRequested(std::getenv("NO_COLOR"))) {
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS >= PairsNeeded(ColourMode::kSixteenColours)) {
      colour_mode_ = ColourMode::kSixteenColours;
    } else if (COLORS >= 8 && COLOR_PAIRS >= PairsNeeded(ColourMode::kEightColours)) {
      colour_mode_ = ColourMode::kEightColours;
      // Pair 0 cannot be set: declare it grey on black, the one pair it stands for.
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), colour_mode_);
    Look& mine = looks_[static_cast<std::size_t>(attribute)];
    mine.attributes = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
    mine.blank = look.blank;
    mine.pair = look.pair;
    // Pair 0 is left out because init_pair cannot change it; with eight colours it was declared
    // above.
    if (colour_mode_ != ColourMode::kMonochrome && look.pair != 0) {
      init_pair(look.pair, look.foreground, look.background);
    }
  }
}

void TerminalConsole::Impl::SetUpGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    Glyph& glyph = glyphs_[static_cast<std::size_t>(byte)];
    const char32_t unicode = cp437::ToUnicode(b);
    if (utf8_) {
      glyph.character = static_cast<wchar_t>(unicode);
      continue;
    }
    // Without Unicode: line drawing from the terminal's alternate character
    // set, then what the locale can show, then an ASCII stand-in.
    if (const char letter = cp437::AcsLetter(b); letter != 0) {
      wchar_t wide[CCHARW_MAX + 1] = {};
      attr_t attributes = A_NORMAL;
      short pair = 0;
      // Splits curses' own line-drawing cell into character and attributes. In the wide build this
      // table is filled when the screen is set up, so newterm must have run.
      getcchar(NCURSES_WACS(letter), wide, &attributes, &pair, nullptr);
      glyph.character = wide[0];
      // Keeps only the switch to the alternate character set, because bold, reverse and colour
      // come from the cell's look.
      glyph.extra = attributes & A_ALTCHARSET;
    } else if (LocaleForm(unicode)) {
      glyph.character = static_cast<wchar_t>(unicode);
    } else {
      glyph.character = static_cast<wchar_t>(cp437::AsciiFallback(b));
    }
  }
}

void TerminalConsole::Impl::SetUpKeys() {
  // The bindings live in ncurses, so this front to them can be local. The returned list is what
  // NextEvent later hands to DecodeInput.
  CursesKeyTable table;
  runtime_keys_ = BindRuntimeKeys(table);
}

void TerminalConsole::Impl::PrepareEmergencyRestore() {
  std::string bytes = ModesOff();
  // These are the mouse modes ncurses switched on itself. Normally endwin turns them off, but a
  // crash handler cannot call endwin.
  if (mouse_present_) bytes += "\033[?1006l\033[?1000l";
  AppendCapability(bytes, Capability("sgr0"));
  AppendCapability(bytes, Capability("cnorm"));
  AppendCapability(bytes, Capability("rmcup"));
  AppendCapability(bytes, Capability("rmkx"));
  // Sequences beyond the buffer's 512 bytes are cut off, which keeps the copy within bounds.
  g_emergency_length = std::min(bytes.size(), sizeof(g_emergency_bytes));
  std::memcpy(g_emergency_bytes, bytes.data(), g_emergency_length);
}

std::string TerminalConsole::Impl::ModesOn() const {
  std::string bytes;
  if (mouse_present_) bytes += "\033[?1002h";  // button-event tracking: drags
  return bytes;
}

std::string TerminalConsole::Impl::ModesOff() const {
  std::string bytes;
  if (mouse_present_) bytes += "\033[?1002l";
  // Parameter 0 asks for the default cursor shape, undoing what CursorShapeSequence sent.
  if (cursor_style_ != nullptr) AppendCapability(bytes, tiparm(cursor_style_, 0));
  return bytes;
}

// Several paths end here: a termination signal, the exit hooks, the final screen and the
// destructor. The active_ test makes later calls do nothing. The curses screen object stays
// allocated, so capabilities can still be read afterwards.
void TerminalConsole::Impl::ShutDown() {
  if (!active_) return;
  active_ = false;
  WriteAll(ModesOff());
  shape_sent_.reset();
  curs_set(1);
  endwin();
  // Cleared after endwin, so a crash while the terminal is being given back still triggers the
  // emergency restore.
  g_terminal_taken = 0;
  if (resized_on_request_) {
    WriteAll("\033[8;" + std::to_string(start_rows_) + ";" + std::to_string(start_columns_) + "t");
  }
  RestoreSignalHandlers();
}

// ShutDown comes first, as endwin must run while the screen still exists. cursor_style_ points
// into the terminal entry, so it must not be used after this. Clearing open_instance keeps the
// exit hooks away from an object about to be destroyed.
void TerminalConsole::Impl::ReleaseCurses() {
  ShutDown();
  if (screen_ != nullptr) {
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (open_instance == this) open_instance = nullptr;
}

// --- signals -------------------------------------------------------------------

void TerminalConsole::Impl::ServiceSignals() {
  // Termination is handled before the active_ test, so it also works after ShutDown. exit runs the
  // atexit hooks, and ShutDownAtExit then finds active_ false.
  if (g_terminate_signal != 0) {
    const int signal_number = g_terminate_signal;
    ShutDown();
    std::exit(128 + signal_number);
  }
  // The other flags stay set while curses does not own the screen, and are looked at again on a
  // later call.
  if (!active_ || handed_over_) return;
  if (g_suspend_requested != 0) {
    g_suspend_requested = 0;
    Suspend();
  }
  if (g_continued != 0) {
    // Stopped and continued by someone else: the terminal may show anything.
    g_continued = 0;
    reset_prog_mode();
    ApplySize(true);
    WriteAll(ModesOn());
  }
  if (g_resized != 0) {
    g_resized = 0;
    ApplySize(false);
  }
}

// First half of a pair with ReturnToFullScreen. def_prog_mode must save the curses terminal modes
// before endwin leaves them, because reset_prog_mode brings back exactly what was saved.
// Forgetting shape_sent_ makes Refresh send the cursor shape again later.
void TerminalConsole::Impl::LeaveFullScreen() {
  WriteAll(ModesOff());
  shape_sent_.reset();
  def_prog_mode();
  endwin();
  g_terminal_taken = 0;
}

void TerminalConsole::Impl::ReturnToFullScreen() {
  reset_prog_mode();
  g_terminal_taken = 1;
  // endwin and whatever ran since may have changed the cursor's visibility, so the remembered
  // value no longer counts.
  visibility_ = -1;
  // Forced even at an unchanged size, because other output may have covered the screen. Its
  // refresh also re-enters full-screen mode, so ModesOn has to follow it.
  ApplySize(true);
  WriteAll(ModesOn());
}

void TerminalConsole::Impl::Suspend() {
  LeaveFullScreen();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours {};
  // Our own handler would merely set the flag again, so the default action is needed for the raise
  // to stop the process.
  sigaction(SIGTSTP, &default_action, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // A SIGTSTP blocked by an inherited mask would stay pending, and the raise would not stop the
  // process here.
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &ours, nullptr);
  // Our SIGCONT handler has just set this flag. ReturnToFullScreen does the same repaint, so
  // leaving it set would cause a second one.
  g_continued = 0;
  ReturnToFullScreen();
}

// --- drawing -------------------------------------------------------------------

void TerminalConsole::Impl::ApplySize(bool force) {
  // A failed query or a size of zero leaves curses' current size in force. resizeterm also queues
  // a KEY_RESIZE; an ApplySize(false) that follows finds the size already laid out and returns
  // without painting.
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  if (!force && COLS == laid_out_columns_ && LINES == laid_out_rows_) return;
  if (requested_columns_ != 0 && laid_out_columns_ != -1) {
    // The first change after the start-up request: did the terminal honour it?
    resized_on_request_ = COLS == requested_columns_ && LINES == requested_rows_;
    // Zero columns means that no request is outstanding, so later size changes are not taken for
    // the terminal's answer.
    requested_columns_ = 0;
  }
  laid_out_columns_ = COLS;
  laid_out_rows_ = LINES;
  too_small_ = COLS < kScreenColumns || LINES < kScreenRows;
  // Centres the grid, rounding towards the top left: 80 columns in 100 start at 10, and 25 rows in
  // 30 start at 2.
  origin_x_ = too_small_ ? 0 : (COLS - kScreenColumns) / 2;
  origin_y_ = too_small_ ? 0 : (LINES - kScreenRows) / 2;
  // Reports made before the change belong to the old origin, so tracking starts afresh.
  mouse_.Reset();
  bkgdset(' ' | A_NORMAL);
  erase();
  // The next refresh then repaints the whole terminal instead of only the differences from what
  // curses believes is there.
  clearok(curscr, TRUE);
  if (too_small_) {
    DrawNotice();
  } else {
    if (have_grid_) DrawGrid();  // before the first Present the screen stays clear
    // The erase moved the cursor, so PlaceCursor has to run even if SetCursor was not called.
    cursor_pending_ = true;
    PlaceCursor();
  }
  Refresh();
}

void TerminalConsole::Impl::DrawNotice() {
  const std::string lines_of_notice[] = {
      "TAVRO needs a terminal of at least 80 x 25.",
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "Please make the window larger.",
  };
  // Centres the three lines, so 24 rows start the notice at row 10. On a very small terminal max
  // keeps the start at 0, and text wider than the terminal is cut.
  int y = std::max(0, (LINES - 3) / 2);
  for (const std::string& text : lines_of_notice) {
    const int length = std::min(static_cast<int>(text.size()), COLS);
    mvaddnstr(y++, std::max(0, (COLS - length) / 2), text.c_str(), length);
  }
  if (visibility_ != 0) {
    curs_set(0);
    // Recording the hidden state lets PlaceCursor see that the cursor must be shown again once the
    // terminal is large enough.
    visibility_ = 0;
  }
  leaveok(stdscr, TRUE);
}

// Builds a full row and hands it over in one call. mvadd_wchnstr neither wraps nor scrolls, so the
// bottom right cell can be written even when the grid fills the terminal exactly.
void TerminalConsole::Impl::DrawGrid() {
  std::array<cchar_t, kScreenColumns> line{};
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = grid_.at(column, row);
      const Look& look = looks_[cell.attribute];
      const Glyph& glyph = glyphs_[cell.character];
      // setcchar expects a terminated string, hence the second element. A blank cell gets a space
      // and no alternate character set, so the space is not turned into a line-drawing glyph.
      const wchar_t text[2] = {look.blank ? L' ' : glyph.character, L'\0'};
      setcchar(&line[static_cast<std::size_t>(column - 1)], text,
               look.attributes | (look.blank ? A_NORMAL : glyph.extra), look.pair, nullptr);
    }
    mvadd_wchnstr(origin_y_ + row - 1, origin_x_, line.data(), kScreenColumns);
  }
}

void TerminalConsole::Impl::PlaceCursor() {
  if (!cursor_pending_ || too_small_) return;
  cursor_pending_ = false;
  int visibility = 1;
  if (cursor_shape_ == CursorShape::kOff) {
    visibility = 0;
  } else if (cursor_shape_ == CursorShape::kInsert && cursor_style_ == nullptr) {
    visibility = 2;  // no shape control: the "very visible" cursor stands in for the block
  }
  if (visibility != visibility_) {
    curs_set(visibility);
    visibility_ = visibility;
  }
  if (visibility == 0) {
    // A hidden cursor may stay wherever drawing left it, which saves curses moving it back.
    leaveok(stdscr, TRUE);
    return;
  }
  leaveok(stdscr, FALSE);
  // Positions outside the grid are pulled to its edge. With an origin of 10, column 5 becomes
  // terminal column 14, and column 0 is treated as 1.
  const int column = std::clamp(cursor_column_, 1, kScreenColumns);
  const int row = std::clamp(cursor_row_, 1, kScreenRows);
  wmove(stdscr, origin_y_ + row - 1, origin_x_ + column - 1);
}

std::string TerminalConsole::Impl::CursorShapeSequence(CursorShape shape) const {
  std::string bytes;
  if (cursor_style_ == nullptr || shape == CursorShape::kOff) return bytes;
  // DECSCUSR: 3 blinking underline, 1 blinking block.
  AppendCapability(bytes, tiparm(cursor_style_, shape == CursorShape::kInsert ? 1 : 3));
  return bytes;
}

// The shape sequence bypasses curses and goes straight to the descriptor, so it is written after
// refresh has flushed the drawing. It is sent when the shape differs from the last one sent, not
// on each refresh.
void TerminalConsole::Impl::Refresh() {
  refresh();
  if (cursor_shape_ != CursorShape::kOff && !too_small_ && shape_sent_ != cursor_shape_) {
    WriteAll(CursorShapeSequence(cursor_shape_));
    shape_sent_ = cursor_shape_;
  }
}

// Applies what SetCursor recorded before the console waits, so several cursor changes in a row
// cost one update.
void TerminalConsole::Impl::FlushCursor() {
  if (!active_ || too_small_ || !cursor_pending_) return;
  PlaceCursor();
  Refresh();
}

void TerminalConsole::Impl::Present(const Grid& grid) {
  if (finished_) throw std::logic_error("terminal console: presented after the final screen");
  // Stored before the signals are serviced, so a repaint caused by a resize or a resume already
  // shows the new grid. When the window is too small, the grid is kept and appears once there is
  // room.
  grid_ = grid;
  have_grid_ = true;
  ServiceSignals();
  if (!active_ || handed_over_ || too_small_) return;
  DrawGrid();
  cursor_pending_ = true;
  PlaceCursor();
  Refresh();
}

// Writes nothing to the terminal. An unchanged request returns early and so triggers no refresh
// later.
void TerminalConsole::Impl::SetCursor(CursorShape shape, int column, int row) {
  if (shape == cursor_shape_ && column == cursor_column_ && row == cursor_row_) return;
  cursor_shape_ = shape;
  cursor_column_ = column;
  cursor_row_ = row;
  cursor_pending_ = true;
}

// --- input -----------------------------------------------------------------------

void TerminalConsole::Impl::WaitForInput() {
  // The signals are blocked while the flags are tested, and ppoll lifts the block as one step with
  // starting to wait. Otherwise a signal arriving between test and wait would go unnoticed until
  // the next key.
  const sigset_t wake = WakeUpSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &wake, &previous);
  bool hung_up = false;
  if (!AnySignalPending()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::ppoll(&input, 1, nullptr, &previous);
    // A hang-up counts only when no input is left, so bytes that arrived before it are still read.
    hung_up = ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
              (input.revents & POLLIN) == 0;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  // Reuses the termination path: the next ServiceSignals shuts down and exits with 128 + 1 = 129.
  if (hung_up) g_terminate_signal = SIGHUP;  // the terminal is gone
}

// Returns nothing even after a wait that brought input. The caller loops, so signals are serviced
// before the next read.
std::optional<CursesInput> TerminalConsole::Impl::ReadInput(bool wait) {
  wint_t value = 0;
  const int result = get_wch(&value);
  if (result == OK) return CursesInput{static_cast<std::uint32_t>(value), false};
  if (result == KEY_CODE_YES) return CursesInput{static_cast<std::uint32_t>(value), true};
  if (wait) WaitForInput();
  return std::nullopt;
}

// Key codes and characters share a number range, so each kind has its own push-back call;
// otherwise a character could come back as a function key.
void TerminalConsole::Impl::Unget(CursesInput input) {
  if (input.is_key_code) {
    ungetch(static_cast<int>(input.value));
  } else {
    unget_wch(static_cast<wchar_t>(input.value));
  }
}

// Goes round until an input yields an event. Without wait it still skips ignored input, and gives
// up only when nothing is left to read.
std::optional<InputEvent> TerminalConsole::Impl::NextEvent(bool wait) {
  if (finished_) throw std::logic_error("terminal console: input read after the final screen");
  for (;;) {
    ServiceSignals();
    FlushCursor();
    const std::optional<CursesInput> input = ReadInput(wait);
    if (!input) {
      if (!wait) return std::nullopt;
      continue;
    }
    const DecodedInput decoded = DecodeInput(*input, runtime_keys_);
    switch (decoded.kind) {
      case InputKind::kResize:
        ApplySize(false);
        break;
      case InputKind::kMouse: {
        MEVENT report{};
        // getmouse comes first in the test so that the report leaves curses' queue even while the
        // notice is shown.
        if (getmouse(&report) != OK || too_small_) break;
        MouseAction action = MouseAction::kOther;
        // The release is tested first, so a report that carries both press and release bits ends
        // the press.
        if ((report.bstate & BUTTON1_RELEASED) != 0) {
          action = MouseAction::kRelease;
        } else if ((report.bstate & BUTTON1_PRESSED) != 0) {
          action = MouseAction::kPress;
        } else if ((report.bstate & REPORT_MOUSE_POSITION) != 0) {
          action = MouseAction::kMove;
        }
        if (auto event = mouse_.Feed(action, report.x, report.y, origin_x_, origin_y_)) return *event;
        break;
      }
      case InputKind::kEscape: {
        EscapeFollower follower;
        // Reads on without waiting until the follower has decided; an empty read tells it that
        // nothing more has arrived.
        while (!follower.Feed(ReadInput(false))) {
        }
        // An input that the follower did not use for this key goes back, so the next round reads
        // it on its own.
        if (follower.replay()) Unget(*follower.replay());
        if (follower.key() && !too_small_) return InputEvent::Key(*follower.key());
        break;
      }
      case InputKind::kKey:
        if (!too_small_) return InputEvent::Key(decoded.key);
        break;
      case InputKind::kIgnored:
        break;
    }
  }
}

// --- time ------------------------------------------------------------------------

void TerminalConsole::Impl::Sleep(int milliseconds) {
  // Works towards a fixed end time, so interruptions do not lengthen the pause; time spent
  // suspended counts too. Negative durations act as 0.
  ServiceSignals();
  FlushCursor();
  const std::uint64_t end = MonotonicMs() + static_cast<std::uint64_t>(std::max(milliseconds, 0));
  for (;;) {
    const std::uint64_t now = MonotonicMs();
    if (now >= end) return;
    const std::uint64_t left = end - now;
    // Splits the remainder for nanosleep: 1500 ms becomes 1 s and 500000000 ns. A signal ends the
    // sleep early, is serviced below, and the loop sleeps for what is left.
    timespec interval{static_cast<time_t>(left / 1000), static_cast<long>((left % 1000) * 1000000)};
    ::nanosleep(&interval, nullptr);
    ServiceSignals();
  }
}

void TerminalConsole::Impl::Beep() {
  // The bell needs the curses screen, but the pause below takes place even without it, so callers
  // see the same timing.
  ServiceSignals();
  if (active_ && !handed_over_) {
    FlushCursor();
    beep();
  }
  Sleep(250);  // as long as the two tones of the PC speaker
}

// --- handing the terminal over ---------------------------------------------------

int TerminalConsole::Impl::HandOver(bool clear_first, const std::function<int()>& body) {
  // With no full screen to leave, as in a nested call or after ShutDown, the body simply runs.
  if (finished_ || handed_over_ || !active_) return body();
  ServiceSignals();
  LeaveFullScreen();
  if (clear_first) {
    std::string bytes;
    AppendCapability(bytes, Capability("clear"));
    WriteAll(bytes);
  }
  // The body runs with the signal handling the program had before Start. Our handlers would only
  // set flags that nobody looks at meanwhile.
  RestoreSignalHandlers();
  handed_over_ = true;
  // A destructor does this so that the terminal is also taken back when the body throws. The
  // handlers are installed before full screen returns, so a crash during the return is covered.
  struct TakeBack {
    Impl* impl;
    ~TakeBack() {
      impl->handed_over_ = false;
      impl->InstallSignalHandlers();
      impl->ReturnToFullScreen();
    }
  } take_back{this};
  return body();
}

// Bypasses curses, which has left the screen at this point: the prompt is converted from code page
// 437 and written to the descriptor directly. Line breaks and tabs keep their control meaning
// instead of becoming glyphs.
void TerminalConsole::Impl::WaitForKeyHandedOver(std::string_view prompt) {
  std::string text;
  for (char c : prompt) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\n' || byte == '\r' || byte == '\t') {
      text.push_back(c);
    } else if (utf8_) {
      // Bytes below 0x20 stand for symbols in this code page, so outside UTF-8 they take the ASCII
      // fallback even when the locale has a form for the symbol.
      AppendUtf8(text, cp437::ToUnicode(byte));
    } else if (auto form = LocaleForm(cp437::ToUnicode(byte)); form && byte >= 0x20) {
      text += *form;
    } else {
      text.push_back(cp437::AsciiFallback(byte));
    }
  }
  WriteAll(text);

  termios saved{};
  const bool have_modes = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (have_modes) {
    termios single = saved;
    // Delivers a key without waiting for Enter and without showing it. Signal keys keep working,
    // because ISIG is left as it was.
    single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single.c_cc[VMIN] = 1;
    single.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &single);
  }
  char byte = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    // A signal restarts the wait; end of input or another error ends it like a key press.
    if (n >= 0 || errno != EINTR) break;
  }
  // The rest of a function key's sequence belongs to the same key press.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  // Drains until 30 ms pass without input. For an arrow key sent as ESC [ A, the read above took
  // ESC and this loop removes the other two bytes, so the next reader does not see them.
  while (::poll(&input, 1, 30) > 0 && (input.revents & POLLIN) != 0) {
    char rest[64];
    if (::read(STDIN_FILENO, rest, sizeof rest) <= 0) break;
  }
  if (have_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// --- the final screen --------------------------------------------------------------

void TerminalConsole::Impl::AppendFinalCell(std::string& out, const Cell& cell,
                                            std::optional<std::uint8_t>& current) {
  const CellLook look = LookOf(cell.attribute, colour_mode_);
  // Colour sequences are written only where the attribute changes. `current` is empty before the
  // first cell, so that cell always sets its look.
  if (current != cell.attribute) {
    current = cell.attribute;
    // Starts from plain text, because bold and reverse from the previous attribute would otherwise
    // carry over.
    AppendCapability(out, Capability("sgr0"));
    if (look.bold) AppendCapability(out, Capability("bold"));
    if (look.reverse) AppendCapability(out, Capability("rev"));
    if (colour_mode_ != ColourMode::kMonochrome) {
      if (const char* setaf = Capability("setaf")) AppendCapability(out, tiparm(setaf, look.foreground));
      if (const char* setab = Capability("setab")) AppendCapability(out, tiparm(setab, look.background));
    }
  }
  const std::uint8_t byte = look.blank ? ' ' : cell.character;
  const char32_t unicode = cp437::ToUnicode(byte);
  if (utf8_) {
    AppendUtf8(out, unicode);
    return;
  }
  if (const char letter = cp437::AcsLetter(byte); letter != 0) {
    const char* acsc = Capability("acsc");
    const char* smacs = Capability("smacs");
    const char* rmacs = Capability("rmacs");
    if (acsc != nullptr && smacs != nullptr && rmacs != nullptr) {
      // acsc is a list of pairs: the standard letter, then the byte this terminal wants for it.
      // With "xxqD" and the letter q, the first pair is passed over and D is sent between smacs
      // and rmacs. Testing p[1] stops the loop at an incomplete last pair.
      for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
        if (p[0] == letter) {
          AppendCapability(out, smacs);
          out.push_back(p[1]);
          AppendCapability(out, rmacs);
          return;
        }
      }
    }
  }
  if (auto form = LocaleForm(unicode)) {
    out += *form;
  } else {
    out.push_back(cp437::AsciiFallback(byte));
  }
}

// Signals are serviced before finished_ is set; after that a second call does nothing, and Present
// and NextEvent throw. ShutDown goes first so that the text lands on the normal screen and stays
// there when the program ends.
void TerminalConsole::Impl::ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) {
  if (finished_) return;
  ServiceSignals();
  finished_ = true;
  if (!active_) return;
  ShutDown();
  std::string out;
  AppendCapability(out, Capability("clear"));
  if (!utf8_) AppendCapability(out, Capability("enacs"));  // line drawing for smacs
  // Not null here, since Start refuses a terminal without cup.
  const char* cup = Capability("cup");
  std::optional<std::uint8_t> current;
  // last_row counts from 1, so 0 or less paints no rows and leaves a cleared screen.
  for (int row = 1; row <= std::clamp(last_row, 0, kScreenRows); ++row) {
    // Each row is placed explicitly, so the result does not depend on the terminal wrapping at the
    // grid's width. cup counts from 0, which makes grid row 1 its row 0.
    AppendCapability(out, tiparm(cup, row - 1, 0));
    for (int column = 1; column <= kScreenColumns; ++column) {
      AppendFinalCell(out, grid.at(column, row), current);
    }
  }
  AppendCapability(out, Capability("sgr0"));
  // Leaves the cursor where following output, such as the shell's prompt, will begin. It is
  // clamped to the grid's rows, so 0 becomes the first.
  AppendCapability(out, tiparm(cup, std::clamp(cursor_row, 1, kScreenRows) - 1, 0));
  WriteAll(out);
}

// ---------------------------------------------------------------------------------

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string* error) {
  // A console object exists only after Start succeeded, so the methods below need not check for
  // one that never started.
  auto impl = std::make_unique<Impl>();
  if (!impl->Start(error)) return nullptr;
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(std::move(impl)));
}

TerminalConsole::TerminalConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalConsole::~TerminalConsole() { impl_->ReleaseCurses(); }

void TerminalConsole::Present(const Grid& grid) { impl_->Present(grid); }
void TerminalConsole::SetCursor(CursorShape shape, int column, int row) {
  impl_->SetCursor(shape, column, row);
}
// Dereferencing is valid because a waiting NextEvent returns only with an event; otherwise it
// throws or the process exits.
InputEvent TerminalConsole::ReadEvent() { return *impl_->NextEvent(true); }
std::optional<InputEvent> TerminalConsole::PollEvent() { return impl_->NextEvent(false); }
// The pitch is ignored and no sound is made, but the duration is waited out so that the program's
// timing stays the same.
void TerminalConsole::Tone(int, int duration_ms) { impl_->Sleep(duration_ms); }
void TerminalConsole::Beep() { impl_->Beep(); }
void TerminalConsole::Sleep(int milliseconds) { impl_->Sleep(milliseconds); }
// Counts from an arbitrary start, so only differences between two readings mean anything.
std::uint64_t TerminalConsole::NowMs() { return MonotonicMs(); }
bool TerminalConsole::MousePresent() const { return impl_->mouse_present(); }
int TerminalConsole::HandOver(bool clear_first, const std::function<int()>& body) {
  return impl_->HandOver(clear_first, body);
}
void TerminalConsole::WaitForKeyHandedOver(std::string_view prompt) {
  impl_->WaitForKeyHandedOver(prompt);
}
void TerminalConsole::ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) {
  impl_->ShowFinalScreen(grid, last_row, cursor_row);
}

}  // namespace tavro::platform
