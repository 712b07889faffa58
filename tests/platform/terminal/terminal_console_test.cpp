// The terminal console in real terminals: tmux panes running the terminal
// probe (tests/platform/terminal/terminal_probe.cpp), which shows a known grid and
// logs every input event. Keys and mouse reports go in through tmux
// send-keys; what the pane shows comes back through capture-pane.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/shell_command.h"

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

// UTF-8 text split into code points.
std::u32string Decode(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i) {
      value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out.push_back(value);
  }
  return out;
}

// One cell as a person sees it: the glyph (the alternate character set
// already turned into the line it draws) and the colours and attributes.
// Colours are numbers 0-15 (as in SGR 30-37 and 90-97), -1 for the
// terminal's default.
struct SeenCell {
  char32_t glyph = U' ';
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
};

// The VT100 line-drawing set, as terminals show it.
char32_t LineDrawing(char32_t c) {
  switch (c) {
    case 'l': return U'┌';
    case 'k': return U'┐';
    case 'm': return U'└';
    case 'j': return U'┘';
    case 'q': return U'─';
    case 'x': return U'│';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'a': return U'▒';
    case '-': return U'↑';
    case '.': return U'↓';
    default: return c;
  }
}

// Parses tmux's `capture-pane -p -e` output: SGR sequences, and shift-out /
// shift-in for the line-drawing set; rows of cells, 1-based.
std::vector<std::vector<SeenCell>> ParseCells(const std::u32string& text) {
  std::vector<std::vector<SeenCell>> rows(1);
  SeenCell pen;
  bool line_drawing = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\n') {
      rows.emplace_back();
    } else if (c == 0x0E) {
      line_drawing = true;
    } else if (c == 0x0F) {
      line_drawing = false;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == U'[') {
      std::vector<int> numbers(1, 0);
      std::size_t j = i + 2;
      for (; j < text.size() && ((text[j] >= U'0' && text[j] <= U'9') || text[j] == U';'); ++j) {
        if (text[j] == U';') {
          numbers.push_back(0);
        } else {
          numbers.back() = numbers.back() * 10 + static_cast<int>(text[j] - U'0');
        }
      }
      i = j;
      if (j >= text.size() || text[j] != U'm') continue;
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        const int n = numbers[k];
        if (n == 0) {
          pen = SeenCell{};
        } else if (n == 1) {
          pen.bold = true;
        } else if (n == 22) {
          pen.bold = false;
        } else if (n == 7) {
          pen.reverse = true;
        } else if (n == 27) {
          pen.reverse = false;
        } else if (n >= 30 && n <= 37) {
          pen.foreground = n - 30;
        } else if (n >= 90 && n <= 97) {
          pen.foreground = n - 90 + 8;
        } else if (n == 39) {
          pen.foreground = -1;
        } else if (n >= 40 && n <= 47) {
          pen.background = n - 40;
        } else if (n >= 100 && n <= 107) {
          pen.background = n - 100 + 8;
        } else if (n == 49) {
          pen.background = -1;
        } else if ((n == 38 || n == 48) && k + 2 < numbers.size() && numbers[k + 1] == 5) {
          (n == 38 ? pen.foreground : pen.background) = numbers[k + 2];
          k += 2;
        }
      }
    } else {
      SeenCell cell = pen;
      cell.glyph = line_drawing ? LineDrawing(c) : c;
      rows.back().push_back(cell);
    }
  }
  rows.insert(rows.begin(), std::vector<SeenCell>{});  // rows from 1
  return rows;
}

// Waits for what a loaded machine may take a while to show; a passing test returns at once.
bool Eventually(const std::function<bool()>& condition, int timeout_ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// Reads what the program writes on the pty's master side into `output`
// until `wanted` has come.
bool ReadPtyUntil(int master, std::string& output, const std::string& wanted) {
  return Eventually([&] {
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
    return output.find(wanted) != std::string::npos;
  });
}

// One tmux server of its own (its socket in a directory of its own) with one pane.
class Pane {
 public:
  struct Options {
    std::string term = "tmux-256color";
    int width = 80;
    int height = 25;
    std::string environment;  // extra NAME=value words for env
    bool shell = false;       // an interactive shell in the pane; Start() runs the probe in it
    std::string then;         // a shell command run in the pane once the probe has ended
  };

  explicit Pane(const Options& options) : options_(options) {
    char directory[] = "/tmp/tavro-term-XXXXXX";
    directory_ = ::mkdtemp(directory);
    socket_ = directory_ + "/tmux.socket";
    log_ = directory_ + "/events.log";
    std::string command = "exec env TERM=" + options.term + " LANG=C.UTF-8 " + options.environment + " ";
    if (options.shell) {
      command += "PS1='$ ' bash --norc --noprofile -i";
    } else if (!options.then.empty()) {
      command += "sh -c " + Quote(Quote(TAVRO_TERMINAL_PROBE) + " " + Quote(log_) + "; " + options.then);
    } else {
      command += Quote(TAVRO_TERMINAL_PROBE) + " " + Quote(log_);
    }
    bells_ = directory_ + "/bells.log";
    Tmux("new-session -d -x " + std::to_string(options.width) + " -y " + std::to_string(options.height) + " " +
         Quote(command) + " \\; set -g remain-on-exit on \\; set -sg escape-time 10" + " \\; set-hook -g alert-bell " +
         Quote("run-shell 'echo bell >> " + bells_ + "'"));
  }

  ~Pane() {
    Tmux("kill-server");
    std::remove(socket_.c_str());
    std::remove(log_.c_str());
    std::remove(bells_.c_str());
    ::rmdir(directory_.c_str());
  }

  std::string Tmux(const std::string& arguments) const {
    return tavro::testing::RunShellCommand("tmux -S " + socket_ + " -f /dev/null " + arguments + " 2>&1").output;
  }
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
  void Literal(const std::string& text) const { Tmux("send-keys -l " + Quote(text)); }
  void Bytes(const std::string& hex) const { Tmux("send-keys -H " + hex); }
  // `bytes` reach the program in one write, as a terminal writes what it
  // has at once.
  void Write(const std::string& bytes) const {
    const std::string file = directory_ + "/raw";
    std::ofstream(file, std::ios::binary) << bytes;
    Tmux("load-buffer -b raw " + Quote(file));
    Tmux("paste-buffer -d -r -b raw");
  }
  std::string Format(const std::string& format) const {
    std::string value = Tmux("display -p " + Quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  std::string Screen(bool escapes = false) const {
    return Tmux(std::string("capture-pane -p") + (escapes ? " -e" : ""));
  }
  // The pane's rows, 1-based, as code points.
  std::u32string Row(int row) const {
    std::istringstream lines(Screen());
    std::string line;
    for (int i = 1; std::getline(lines, line); ++i) {
      if (i == row) return Decode(line);
    }
    return {};
  }
  char32_t CellAt(int column, int row) const {
    const std::u32string text = Row(row);
    return column >= 1 && static_cast<std::size_t>(column) <= text.size() ? text[column - 1] : U' ';
  }
  bool Shows(const std::string& text) const { return Screen().find(text) != std::string::npos; }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The events logged after the "ready" line.
  std::vector<std::string> Events() const {
    std::vector<std::string> lines = Log();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  bool WaitForEvents(std::size_t count) const {
    return Eventually([&] { return Events().size() >= count; });
  }
  // How many times the terminal bell rang (bells in one burst count once).
  int Bells() const {
    std::ifstream in(bells_);
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
  }

  // Waits until the probe has shown its grid; in a shell pane, starts it first.
  bool Start() {
    if (options_.shell) {
      Literal(std::string(TAVRO_TERMINAL_PROBE) + " " + log_ + "; echo \"exit $?\"");
      Keys("Enter");
    }
    if (!Eventually([&] { return !Log().empty(); })) return false;
    const std::string ready = Log().front();
    if (ready.rfind("ready ", 0) != 0) return false;
    pid_ = std::atoi(ready.c_str() + 6);
    return true;
  }
  int pid() const { return pid_; }

 private:
  Options options_;
  std::string socket_;
  std::string directory_;
  std::string log_;
  std::string bells_;
  int pid_ = 0;
};

Pane::Options Term(const std::string& term) {
  Pane::Options options;
  options.term = term;
  return options;
}

Pane::Options Shell(const std::string& term = "tmux-256color") {
  Pane::Options options;
  options.term = term;
  options.shell = true;
  return options;
}

// --- keys ------------------------------------------------------------------------

class KeysUnderEveryTerm : public ::testing::TestWithParam<const char*> {};

TEST_P(KeysUnderEveryTerm, ArriveAsTheProgramsCodes) {
  Pane pane(Term(GetParam()));
  ASSERT_TRUE(pane.Start());
  pane.Keys("Up Down Left Right Home End PPage NPage IC DC BTab F1 F10 C-PPage C-NPage C-F5 BSpace Enter Tab");
  ASSERT_TRUE(pane.WaitForEvents(19));
  pane.Keys("Escape");  // alone: recognised after the short escape delay
  ASSERT_TRUE(pane.WaitForEvents(20));
  pane.Keys("M-o M-c M-h a Space C-c");
  pane.Literal("é░€");  // the euro sign has no CP437 form and is not typed
  pane.Keys("F5");
  ASSERT_TRUE(pane.WaitForEvents(29));
  const std::vector<std::string> expected = {
      "key 328", "key 336", "key 331", "key 333", "key 327", "key 335", "key 329", "key 337", "key 338", "key 339",
      "key 271", "key 315", "key 324", "key 388", "key 374", "key 354", "key 8",   "key 13",  "key 9",   "key 27",
      "key 280", "key 302", "key 291", "key 97",  "key 32",  "key 3",   "key 130", "key 176", "key 319",
  };
  EXPECT_EQ(pane.Events(), expected);
}

TEST(TerminalConsole, UnderAnAsciiLocaleTypedUtf8IsDecodedAndNothingAfterItIsLost) {
  // ssh with no locale: the program's locale is C, the terminal sends UTF-8.
  Pane::Options options = Term("tmux-256color");
  options.environment = "LC_ALL=C";
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  pane.Literal("a\u00e9ak\u20ac1\u2591");  // é and ░ have CP437 forms; the euro sign has none
  pane.Keys("F5");
  const std::vector<std::string> expected = {"key 97", "key 130", "key 97", "key 107", "key 49", "key 176", "key 319"};
  EXPECT_TRUE(pane.WaitForEvents(7));
  EXPECT_EQ(pane.Events(), expected);
}

INSTANTIATE_TEST_SUITE_P(Terms, KeysUnderEveryTerm,
                         ::testing::Values("xterm-256color", "tmux-256color", "xterm", "screen", "linux"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// --- the grid ------------------------------------------------------------------------

struct ExpectedCell {
  int column, row;
  char32_t glyph;
  int foreground, background;  // SGR colour numbers; -1 the terminal's default
  bool bold = false;
  bool reverse = false;
};

void ExpectCells(const Pane& pane, std::initializer_list<ExpectedCell> cells) {
  const auto rows = ParseCells(Decode(pane.Screen(true)));
  for (const ExpectedCell& e : cells) {
    SeenCell seen;
    if (static_cast<std::size_t>(e.row) < rows.size() &&
        static_cast<std::size_t>(e.column) <= rows[static_cast<std::size_t>(e.row)].size()) {
      seen = rows[static_cast<std::size_t>(e.row)][static_cast<std::size_t>(e.column - 1)];
    }
    const std::string where = "cell (" + std::to_string(e.column) + ", " + std::to_string(e.row) + ")";
    EXPECT_EQ(static_cast<std::uint32_t>(seen.glyph), static_cast<std::uint32_t>(e.glyph)) << where;
    EXPECT_EQ(seen.foreground, e.foreground) << where;
    EXPECT_EQ(seen.background, e.background) << where;
    EXPECT_EQ(seen.bold, e.bold) << where;
    EXPECT_EQ(seen.reverse, e.reverse) << where;
  }
}

// The probe's grid: row 1 "PROBE é☺↑ grey" in 0x1F, row 2 "plain" in 0x07,
// 0xB2 in 0x0F elsewhere, a single frame (10,5)-(30,8) in 0x1E, "╔═╗" in
// 0x70 at (40,5), 'Z' in 0x4E at (80,25).

TEST(TerminalConsole, ShowsCodePage437AsUnicodeInSixteenColours) {
  Pane pane(Term("tmux-256color"));
  ASSERT_TRUE(pane.Start());
  EXPECT_EQ(pane.Row(1).substr(0, 15), U"PROBE é☺↑ grey▓");
  ExpectCells(pane, {
                        {1, 1, U'P', 15, 4},  // 0x1F: bright white as colour 15, on blue
                        {7, 1, U'é', 15, 4},
                        {1, 2, U'p', 7, 0},    // 0x07
                        {1, 3, U'▓', 15, 0},   // 0x0F
                        {10, 5, U'┌', 11, 4},  // 0x1E: yellow on blue
                        {11, 5, U'─', 11, 4},
                        {30, 5, U'┐', 11, 4},
                        {10, 6, U'│', 11, 4},
                        {30, 8, U'┘', 11, 4},
                        {40, 5, U'╔', 0, 7},  // 0x70
                        {41, 5, U'═', 0, 7},
                        {80, 25, U'Z', 11, 1},  // 0x4E, the bottom-right cell
                    });
}

TEST(TerminalConsole, EightColourTerminalsShowBrightColoursAsBold) {
  Pane pane(Term("screen"));
  ASSERT_TRUE(pane.Start());
  ExpectCells(pane, {
                        {1, 1, U'P', 7, 4, true},
                        {1, 2, U'p', 7, 0},  // grey on black, colour pair 0
                        {1, 3, U'▓', 7, 0, true},
                        {10, 5, U'┌', 3, 4, true},
                        {40, 5, U'╔', 0, 7},
                        {80, 25, U'Z', 3, 1, true},
                    });
}

TEST(TerminalConsole, WithoutUnicodeDrawsLinesAndFallsBackToAscii) {
  Pane::Options options = Term("tmux-256color");
  options.environment = "LC_ALL=C";
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  ExpectCells(pane, {
                        {7, 1, U'e', 15, 4},   // é as ASCII
                        {8, 1, U'o', 15, 4},   // ☺ as ASCII
                        {9, 1, U'↑', 15, 4},   // the line-drawing set's arrow
                        {11, 1, U'g', 15, 4},  // nothing shifted
                        {1, 3, U'▒', 15, 0},   // shades as the checker board
                        {10, 5, U'┌', 11, 4},
                        {11, 5, U'─', 11, 4},
                        {10, 6, U'│', 11, 4},
                        {12, 6, U'I', 11, 4},
                        {40, 5, U'┌', 0, 7},  // double lines drawn single
                        {80, 25, U'Z', 11, 1},
                    });
}

TEST(TerminalConsole, NoColorGivesTheMonochromeMapping) {
  Pane::Options options = Term("tmux-256color");
  options.environment = "NO_COLOR=1";
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  ExpectCells(pane, {
                        {1, 1, U'P', -1, -1, true},          // white on blue: bold
                        {1, 2, U'p', -1, -1},                // grey on black
                        {1, 3, U'▓', -1, -1, true},          // white on black
                        {10, 5, U'┌', -1, -1, true},         // yellow on blue
                        {40, 5, U'╔', -1, -1, false, true},  // black on grey: reverse
                        {80, 25, U'Z', -1, -1, true},
                    });
  for (const auto& row : ParseCells(Decode(pane.Screen(true)))) {
    for (const SeenCell& cell : row) {
      ASSERT_EQ(cell.foreground, -1);
      ASSERT_EQ(cell.background, -1);
    }
  }
}

// --- size ----------------------------------------------------------------------------

TEST(TerminalConsole, TooSmallShowsANoticeUntilLargeEnough) {
  Pane::Options options = Term("tmux-256color");
  options.width = 79;
  options.height = 24;
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  EXPECT_TRUE(pane.Shows("needs a terminal of at least 80 x 24."));
  EXPECT_TRUE(pane.Shows("This one is 79 x 24."));
  pane.Keys("a");  // not delivered while too small
  pane.Tmux("resize-window -x 70 -y 20");
  EXPECT_TRUE(Eventually([&] { return pane.Shows("This one is 70 x 20."); }));
  pane.Bytes("1b 5b 4d 20 25 25");  // a click on the notice is ignored too
  pane.Bytes("1b 5b 4d 23 25 25");
  // 24 rows show the grid's first 24 from the top, and the mouse is not offset.
  pane.Tmux("resize-window -x 80 -y 24");
  EXPECT_TRUE(Eventually([&] { return pane.Row(1).substr(0, 5) == U"PROBE"; }));
  EXPECT_EQ(pane.Row(2).substr(0, 5), U"plain");
  EXPECT_EQ(pane.CellAt(80, 24), U'\u2593');
  pane.Bytes("1b 5b 4d 20 21 38");  // press at terminal (1, 24): grid (1, 24)
  pane.Bytes("1b 5b 4d 23 21 38");
  pane.Tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(Eventually([&] { return pane.CellAt(80, 25) == U'Z'; }));
  pane.Keys("b");
  ASSERT_TRUE(pane.WaitForEvents(3));
  EXPECT_EQ(pane.Events(), (std::vector<std::string>{"press 1 24", "release 1 24", "key 98"}));
}

// tmux refuses resize requests; this terminal is a pseudo-terminal whose
// other end either honours the request or is resized to something else.
struct ResizeCase {
  const char* what;
  unsigned short rows_after, columns_after;
  bool size_given_back;
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.what; }

class ResizeRequest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeRequest, StartUpSizeIsAskedBackOnlyWhenTheTerminalHonouredTheRequest) {
  char directory[] = "/tmp/tavro-term-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string log = std::string(directory) + "/events.log";
  winsize size{};
  size.ws_row = 23;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::execl(TAVRO_TERMINAL_PROBE, TAVRO_TERMINAL_PROBE, log.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string output;
  const auto read_until = [&](const std::string& wanted) { return ReadPtyUntil(master, output, wanted); };
  EXPECT_TRUE(read_until("\033[8;25;80t"));
  EXPECT_TRUE(read_until("needs a terminal of at least 80 x 24"));
  size.ws_row = GetParam().rows_after;
  size.ws_col = GetParam().columns_after;
  ::ioctl(master, TIOCSWINSZ, &size);
  EXPECT_TRUE(read_until("PROBE"));
  const std::size_t before_exit = output.size();
  ASSERT_EQ(::write(master, "q", 1), 1);
  // Everything up to the end of the program (reading fails once it has closed the terminal).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (char buffer[4096]; std::chrono::steady_clock::now() < end;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) == 0) continue;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  std::remove(log.c_str());
  ::rmdir(directory);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output.find("\033[8;23;80t", before_exit) != std::string::npos, GetParam().size_given_back)
      << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Terminals, ResizeRequest,
                         ::testing::Values(ResizeCase{"honoured", 25, 80, true},
                                           ResizeCase{"refused, then enlarged by the user", 30, 90, false}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.size_given_back ? "Honoured" : "Refused");
                         });

TEST(TerminalConsole, CentresTheGridAndOffsetsTheMouse) {
  Pane::Options options = Term("tmux-256color");
  options.width = 100;
  options.height = 30;
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  // Origin (10, 2): grid cell (1, 1) is terminal cell (11, 3).
  EXPECT_EQ(pane.Row(3).substr(10, 5), U"PROBE");
  EXPECT_EQ(pane.CellAt(90, 27), U'Z');
  EXPECT_EQ(pane.CellAt(5, 5), U' ');
  EXPECT_EQ(pane.Format("#{mouse_button_flag}"), "1");  // drags are reported
  // X10 reports: ESC [ M, then 32 + button, 32 + column, 32 + row (1-based terminal cells).
  pane.Bytes("1b 5b 4d 20 25 25");  // press at terminal (5, 5): outside the grid
  pane.Bytes("1b 5b 4d 23 25 25");
  pane.Bytes("1b 5b 4d 20 36 27");  // press at terminal (22, 7): grid (12, 5)
  pane.Bytes("1b 5b 4d 40 38 27");  // motion with the button held to (24, 7)
  pane.Bytes("1b 5b 4d 23 38 28");  // release at (24, 8)
  ASSERT_TRUE(pane.WaitForEvents(3));
  EXPECT_EQ(pane.Events(), (std::vector<std::string>{"press 12 5", "drag 14 5", "release 14 6"}));
}

TEST(TerminalConsole, WheelNotchesArriveInBothReportForms) {
  struct Case {
    const char* term;
    const char* up_at_3_4;  // wheel up at terminal cell (3, 4)
    const char* down_at_80_24;
  };
  for (const Case& c : {Case{"xterm-256color", "1b 5b 3c 36 34 3b 33 3b 34 4d", "1b 5b 3c 36 35 3b 38 30 3b 32 34 4d"},
                        Case{"tmux-256color", "1b 5b 4d 60 23 24", "1b 5b 4d 61 70 38"}}) {
    SCOPED_TRACE(c.term);
    Pane pane(Term(c.term));
    ASSERT_TRUE(pane.Start());
    pane.Bytes(c.up_at_3_4);
    pane.Bytes(c.down_at_80_24);
    pane.Keys("a");  // the wheel holds no button: nothing is left held
    ASSERT_TRUE(pane.WaitForEvents(3));
    EXPECT_EQ(pane.Events(), (std::vector<std::string>{"wheel up 3 4", "wheel down 80 24", "key 97"}));
  }
}

TEST(TerminalConsole, OtherButtonsAndACutShortReportNeverHoldUpInput) {
  const struct {
    const char* term;
    const char* other_buttons;  // middle and right, pressed and released
    const char* cut_short;
    const char* press;  // a whole left press at terminal (22, 7)
  } forms[] = {
      {"tmux-256color", "1b 5b 4d 21 36 27 1b 5b 4d 23 36 27 1b 5b 4d 22 36 27 1b 5b 4d 23 36 27",
       "1b 5b 4d 20",  // X10, cut after its button byte
       "1b 5b 4d 20 36 27"},
      {"xterm-256color",
       "1b 5b 3c 31 3b 32 32 3b 37 4d 1b 5b 3c 31 3b 32 32 3b 37 6d 1b 5b 3c 32 3b 32 32 3b 37 4d 1b 5b 3c 32 3b 32 32 "
       "3b 37 6d",
       "1b 5b 3c 30 3b 32 32",  // SGR, cut in its column
       "1b 5b 3c 30 3b 32 32 3b 37 4d"},
  };
  for (const auto& form : forms) {
    Pane pane(Term(form.term));
    ASSERT_TRUE(pane.Start()) << form.term;
    pane.Bytes(form.other_buttons);
    pane.Keys("a");
    ASSERT_TRUE(pane.WaitForEvents(1)) << form.term;
    pane.Bytes(form.cut_short);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // far past the escape delay
    pane.Keys("d");
    pane.Bytes(form.press);
    ASSERT_TRUE(pane.WaitForEvents(3)) << form.term;
    // The key after the broken report is a key, not the report's missing bytes.
    EXPECT_EQ(pane.Events(), (std::vector<std::string>{"key 97", "key 100", "press 22 7"})) << form.term;
  }
}

TEST(TerminalConsole, ClickThroughAnXtermPaneInSgrReports) {
  Pane pane(Term("xterm-256color"));
  ASSERT_TRUE(pane.Start());
  EXPECT_EQ(pane.Format("#{mouse_button_flag} #{mouse_sgr_flag}"), "1 1");
  pane.Bytes("1b 5b 3c 30 3b 38 30 3b 32 35 4d");  // ESC [ < 0 ; 80 ; 25 M: press at (80, 25)
  pane.Bytes("1b 5b 3c 30 3b 38 30 3b 32 35 6d");  // ... m: release
  pane.Bytes("1b 5b 3c 30 3b 31 3b 31 4d");        // press at (1, 1)
  pane.Bytes("1b 5b 3c 30 3b 31 3b 31 6d");
  ASSERT_TRUE(pane.WaitForEvents(4));
  EXPECT_EQ(pane.Events(), (std::vector<std::string>{"press 80 25", "release 80 25", "press 1 1", "release 1 1"}));
}

TEST(TerminalConsole, CursorFollowsTheGridAndCanBeHidden) {
  Pane pane(Term("tmux-256color"));
  ASSERT_TRUE(pane.Start());
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "0");
  pane.Keys("c");  // underline cursor at grid (10, 3)
  ASSERT_TRUE(pane.WaitForEvents(2));
  EXPECT_EQ(pane.Format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 9 2");
  pane.Keys("o");
  ASSERT_TRUE(pane.WaitForEvents(4));
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "0");
}

TEST(TerminalConsole, BeepsAndTonesRingTheBellClicksAreSilentAndOnlyTheKeyClickTakesNoTime) {
  Pane pane(Term("tmux-256color"));
  ASSERT_TRUE(pane.Start());
  pane.Keys("t");  // a 20 ms click, as the slide-in's steps have
  ASSERT_TRUE(pane.WaitForEvents(2));
  pane.Keys("K");  // the key click
  ASSERT_TRUE(pane.WaitForEvents(4));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time for tmux to see a bell
  EXPECT_EQ(pane.Bells(), 0);
  pane.Keys("b");
  ASSERT_TRUE(pane.WaitForEvents(6));
  EXPECT_TRUE(Eventually([&] { return pane.Bells() == 1; })) << pane.Bells();
  pane.Keys("T");  // a 100 ms tone
  ASSERT_TRUE(pane.WaitForEvents(8));
  EXPECT_TRUE(Eventually([&] { return pane.Bells() == 2; })) << pane.Bells();
  const std::vector<std::string> events = pane.Events();
  const int click_ms = std::atoi(events[1].c_str() + 5);  // "took N"
  const int key_click_ms = std::atoi(events[3].c_str() + 5);
  const int beep_ms = std::atoi(events[5].c_str() + 5);
  const int tone_ms = std::atoi(events[7].c_str() + 5);
  EXPECT_GE(click_ms, 20);  // a silent click keeps its time
  EXPECT_LT(click_ms, 1000);
  EXPECT_LT(key_click_ms, 5);  // the key click never waits
  EXPECT_GE(beep_ms, 250);     // as long as the two tones of the PC speaker
  EXPECT_LT(beep_ms, 1000);
  EXPECT_GE(tone_ms, 100);
  EXPECT_LT(tone_ms, 1000);
}

TEST(TerminalConsole, ABeepAfterTheFinalScreenStillRings) {
  Pane pane(Shell());
  ASSERT_TRUE(pane.Start());
  pane.Keys("F");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("exit 0"); })) << pane.Screen();
  EXPECT_TRUE(Eventually([&] { return pane.Bells() == 1; })) << pane.Bells();
  EXPECT_EQ(pane.Row(1).substr(0, 5), U"PROBE");  // the bell left the final screen alone
}

TEST(TerminalConsole, ACharacterWithoutACodePage437FormRingsTheBellOnce) {
  Pane pane(Term("tmux-256color"));
  ASSERT_TRUE(pane.Start());
  pane.Literal("€");
  pane.Keys("a");
  ASSERT_TRUE(pane.WaitForEvents(1));
  EXPECT_EQ(pane.Events(), std::vector<std::string>{"key 97"});
  EXPECT_TRUE(Eventually([&] { return pane.Bells() == 1; })) << pane.Bells();
}

// --- bracketed paste ----------------------------------------------------------------

std::string HexOf(const std::string& bytes) {
  std::string hex;
  for (const char c : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

class Paste : public ::testing::TestWithParam<const char*> {};

TEST_P(Paste, ArrivesAsOneEventWithItsTextInCodePage437) {
  Pane pane(Term(GetParam()));
  ASSERT_TRUE(pane.Start());
  // Keys, an escape sequence and a tab inside: text, never keys.
  pane.Tmux("set-buffer " + Quote("q\té░€\nx\033[Ay"));
  pane.Tmux("paste-buffer -p");
  pane.Keys("Down");
  ASSERT_TRUE(pane.WaitForEvents(2));
  // tmux turns the line feed into a carriage return, as a terminal does.
  EXPECT_EQ(pane.Events(), (std::vector<std::string>{"paste " + HexOf("q\t\x82\xB0\rxy"), "key 336"}));
}

INSTANTIATE_TEST_SUITE_P(Terms, Paste, ::testing::Values("tmux-256color", "xterm-256color", "screen"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(TerminalConsole, PastesInOneReadAreNeverKeys) {
  Pane pane(Term("tmux-256color"));
  ASSERT_TRUE(pane.Start());
  // Back to back: one paste, the tab and the escape inside it text.
  pane.Write("\033[200~hello\033[201~\033[200~ big\tworld\033x\033[201~");
  ASSERT_TRUE(pane.WaitForEvents(1));
  // A key between two pastes: the second is a paste all the same.
  pane.Write("\033[200~a\033[201~z\033[200~b\tc\033]0;title\007d\033[201~");
  ASSERT_TRUE(pane.WaitForEvents(4));
  EXPECT_EQ(pane.Events(), (std::vector<std::string>{"paste " + HexOf("hello big\tworldx"), "paste " + HexOf("a"),
                                                     "key 122", "paste " + HexOf("b\tcd")}));
}

TEST(TerminalConsole, BracketedPasteIsOffOnceTheProgramHasEnded) {
  Pane::Options options = Term("tmux-256color");
  options.then = "exec cat -v";
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  pane.Keys("q");
  ASSERT_TRUE(Eventually([&] { return pane.Format("#{alternate_on}") == "0"; }));
  pane.Tmux("set-buffer " + Quote("plain\n"));
  pane.Tmux("paste-buffer -p");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("plain"); })) << pane.Screen();
  EXPECT_FALSE(pane.Shows("[200~")) << pane.Screen();
}

TEST(TerminalConsole, BracketedPasteIsOffWhileHandedOverAndOnAgainAfterwards) {
  char directory[] = "/tmp/tavro-child-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string script = std::string(directory) + "/child.sh";
  const std::string out = std::string(directory) + "/line";
  {
    std::ofstream file(script);
    file << "#!/bin/sh\necho child reads\nIFS= read -r line\nprintf '%s' \"$line\" > " << out << "\n";
  }
  ::chmod(script.c_str(), 0755);
  Pane::Options options = Shell();
  options.environment = "PROBE_CHILD=" + script;
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  pane.Keys("w");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("child reads"); })) << pane.Screen();
  pane.Tmux("set-buffer " + Quote("typed by paste\n"));
  pane.Tmux("paste-buffer -p");
  ASSERT_TRUE(pane.WaitForEvents(2));
  EXPECT_EQ(pane.Events()[1], "child 0");
  std::ifstream line(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(line), {}), "typed by paste");
  pane.Tmux("paste-buffer -p");
  ASSERT_TRUE(pane.WaitForEvents(3));
  EXPECT_EQ(pane.Events()[2], "paste " + HexOf("typed by paste\r"));
  std::remove(out.c_str());
  std::remove(script.c_str());
  ::rmdir(directory);
}

TEST(TerminalConsole, ALargePasteIsOneEvent) {
  Pane pane(Term("tmux-256color"));
  ASSERT_TRUE(pane.Start());
  std::string text;
  for (int line = 0; text.size() < 64 * 1024; ++line) text += "line " + std::to_string(line) + " of the paste\r";
  char path[] = "/tmp/tavro-paste-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  pane.Tmux(std::string("load-buffer ") + path);
  std::remove(path);
  pane.Tmux("paste-buffer -p");
  pane.Keys("a");
  ASSERT_TRUE(pane.WaitForEvents(2));
  const std::vector<std::string> events = pane.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "paste " + HexOf(text));
  EXPECT_EQ(events[1], "key 97");
}

// --- giving the terminal back ----------------------------------------------------------

// The pane is back to what the shell expects: normal screen, no mouse
// reporting, visible cursor, cursor keys in normal mode.
void ExpectTerminalRestored(const Pane& pane) {
  EXPECT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag} #{keypad_cursor_flag}"), "0 0 1 0");
}

// The shell's own line modes are back: stty lists only what differs from sane.
void ExpectShellModes(const Pane& pane) {
  pane.Literal("stty; echo modes listed");
  pane.Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("modes listed\n"); })) << pane.Screen();
  EXPECT_FALSE(pane.Shows("-icanon")) << pane.Screen();
  EXPECT_FALSE(pane.Shows("-echo ")) << pane.Screen();
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, RestoresTheTerminalAndExits) {
  Pane pane(Shell());
  ASSERT_TRUE(pane.Start());
  EXPECT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
  ::kill(pane.pid(), GetParam());
  const std::string status = "exit " + std::to_string(128 + GetParam());
  ASSERT_TRUE(Eventually([&] { return pane.Shows(status); })) << pane.Screen();
  ExpectTerminalRestored(pane);
}

// SIGSEGV stands for a crash: the terminal modes and the normal screen come back.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const auto& param_info) { return std::string(sigabbrev_np(param_info.param)); });

// Ending signals while the program is not in its input wait: waiting for a
// child that sleeps, and in the pause after a child that failed.
struct HandedOverCase {
  const char* what;
  const char* child;  // the script PROBE_CHILD runs
  const char* shown;  // on the pane once the probe is where the signal should find it
  int signal_number;
};

void PrintTo(const HandedOverCase& c, std::ostream* out) { *out << c.what; }

class EndingSignalHandedOver : public ::testing::TestWithParam<HandedOverCase> {};

TEST_P(EndingSignalHandedOver, EndsAtOnceWithTheTerminalInTheUsersModes) {
  const HandedOverCase& c = GetParam();
  char directory[] = "/tmp/tavro-child-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string script = std::string(directory) + "/child.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\n" << c.child << "\n";
  }
  ::chmod(script.c_str(), 0755);
  Pane::Options options = Shell();
  options.environment = "PROBE_CHILD=" + script;
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  pane.Keys("w");
  ASSERT_TRUE(Eventually([&] { return pane.Shows(c.shown); })) << pane.Screen();
  ::kill(pane.pid(), c.signal_number);
  const std::string status = "exit " + std::to_string(128 + c.signal_number);
  ASSERT_TRUE(Eventually([&] { return pane.Shows(status); }, 3000)) << pane.Screen();
  ExpectTerminalRestored(pane);
  ExpectShellModes(pane);
  std::remove(script.c_str());
  ::rmdir(directory);
}

INSTANTIATE_TEST_SUITE_P(
    States, EndingSignalHandedOver,
    ::testing::Values(
        HandedOverCase{"SIGTERM waiting for a child", "echo child sleeps; exec sleep 30", "child sleeps", SIGTERM},
        HandedOverCase{"SIGHUP waiting for a child", "echo child sleeps; exec sleep 30", "child sleeps", SIGHUP},
        HandedOverCase{"SIGINT waiting for a child", "echo child sleeps; exec sleep 30", "child sleeps", SIGINT},
        HandedOverCase{"SIGTERM in the failure pause", "exit 3", "child failed: press a key", SIGTERM},
        HandedOverCase{"SIGINT in the failure pause", "exit 3", "child failed: press a key", SIGINT}),
    [](const auto& param_info) {
      std::string name;
      for (const char* p = param_info.param.what; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name.push_back(*p);
      }
      return name;
    });

TEST(TerminalConsole, AnEndingSignalInABlockingReadEndsAtOnceWithTheTerminalRestored) {
  char directory[] = "/tmp/tavro-fifo-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string fifo = std::string(directory) + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Pane::Options options = Shell();
  options.environment = "PROBE_FIFO=" + fifo;
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  pane.Keys("r");  // opening a FIFO without a writer blocks
  ASSERT_TRUE(pane.WaitForEvents(2));
  EXPECT_EQ(pane.Events()[1], "reading");
  ::kill(pane.pid(), SIGTERM);
  ASSERT_TRUE(Eventually([&] { return pane.Shows("exit 143"); }, 3000)) << pane.Screen();
  ExpectTerminalRestored(pane);
  ExpectShellModes(pane);
  std::remove(fifo.c_str());
  ::rmdir(directory);
}

// The terminal goes away (its other side closed) while SIGHUP is ignored,
// as under nohup: the program must notice and end, not spin.
struct HangUpCase {
  const char* what;
  const char* keys;  // sent before the terminal is closed
  const char* child;
};

void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.what; }

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, WithSighupIgnoredTheProgramEndsWithinASecond) {
  char directory[] = "/tmp/tavro-term-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string log = std::string(directory) + "/events.log";
  const std::string script = std::string(directory) + "/child.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\n" << GetParam().child << "\n";
  }
  ::chmod(script.c_str(), 0755);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGHUP, SIG_IGN);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("PROBE_CHILD", script.c_str(), 1);
    ::execl(TAVRO_TERMINAL_PROBE, TAVRO_TERMINAL_PROBE, log.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string output;
  const auto read_until = [&](const std::string& wanted) { return ReadPtyUntil(master, output, wanted); };
  EXPECT_TRUE(read_until("PROBE"));
  const std::string keys = GetParam().keys;
  if (!keys.empty()) {
    ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    EXPECT_TRUE(read_until("press a key"));
  }
  ::close(master);
  int status = 0;
  pid_t ended = 0;
  const auto closed = std::chrono::steady_clock::now();
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - closed < std::chrono::seconds(1)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  std::remove(log.c_str());
  std::remove(script.c_str());
  ::rmdir(directory);
  ASSERT_EQ(ended, pid) << "still running a second after the terminal went away";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(States, HangUp,
                         ::testing::Values(HangUpCase{"waiting for a key", "", "exit 0"},
                                           HangUpCase{"in the failure pause", "w", "exit 3"}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.keys[0] == '\0' ? "WaitingForAKey"
                                                                               : "InTheFailurePause");
                         });

TEST(TerminalConsole, TextWrittenWhileHandedOverCannotActOnTheTerminal) {
  Pane pane(Shell());
  ASSERT_TRUE(pane.Start());
  const std::string title = pane.Format("#{pane_title}");
  pane.Keys("n");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("press a key"); })) << pane.Screen();
  // ESC, BEL and the C1 CSI byte 0x9B are shown as their glyphs: no title, no clear, no colour.
  EXPECT_EQ(pane.Row(1), U"name: ←]0;pwn•.zip←[2J¢31m");
  EXPECT_EQ(pane.Format("#{pane_title}"), title);
  EXPECT_EQ(pane.Bells(), 0);
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForEvents(2));
  EXPECT_EQ(pane.Events()[1], "named");
}

TEST(TerminalConsole, AnUncaughtExceptionRestoresTheTerminal) {
  Pane pane(Shell());
  ASSERT_TRUE(pane.Start());
  pane.Keys("x");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("exit 134"); })) << pane.Screen();
  EXPECT_TRUE(pane.Shows("probe: uncaught on purpose"));
  ExpectTerminalRestored(pane);
}

TEST(TerminalConsole, SuspendAndResumeRepaint) {
  Pane pane(Shell());
  ASSERT_TRUE(pane.Start());
  ::kill(pane.pid(), SIGTSTP);
  ASSERT_TRUE(Eventually([&] { return pane.Shows("exit 148"); })) << pane.Screen();  // stopped
  ExpectTerminalRestored(pane);
  pane.Literal("clear; fg");
  pane.Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return pane.Row(1).substr(0, 5) == U"PROBE"; })) << pane.Screen();
  EXPECT_EQ(pane.CellAt(10, 5), U'┌');
  EXPECT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
  pane.Keys("Up");
  pane.Bytes("1b 5b 4d 20 21 21");
  ASSERT_TRUE(pane.WaitForEvents(2));
  EXPECT_EQ(pane.Events(), (std::vector<std::string>{"key 328", "press 1 1"}));
}

TEST(TerminalConsole, HandsTheTerminalOverAndTakesItBack) {
  Pane pane(Shell());
  ASSERT_TRUE(pane.Start());
  pane.Keys("h");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("press a key"); })) << pane.Screen();
  EXPECT_TRUE(pane.Shows("child ran"));
  EXPECT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
  EXPECT_EQ(pane.Row(1), U"child ran");  // the normal screen was cleared first
  pane.Keys("F1");                       // one key, even when it is a sequence
  ASSERT_TRUE(pane.WaitForEvents(2));
  EXPECT_EQ(pane.Events()[1], "handed back 7");
  EXPECT_TRUE(Eventually([&] { return pane.Row(1).substr(0, 5) == U"PROBE"; })) << pane.Screen();
  EXPECT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
  pane.Keys("Down");
  ASSERT_TRUE(pane.WaitForEvents(3));
  EXPECT_EQ(pane.Events()[2], "key 336");  // nothing of F1 left over
}

TEST(TerminalConsole, TheFinalScreenStaysAfterTheProgramEnds) {
  Pane pane(Shell());
  ASSERT_TRUE(pane.Start());
  pane.Keys("f");  // rows 1-10 of the grid, the cursor to row 12
  ASSERT_TRUE(Eventually([&] { return pane.Shows("exit 0"); })) << pane.Screen();
  ExpectTerminalRestored(pane);
  EXPECT_EQ(pane.Row(1).substr(0, 15), U"PROBE é☺↑ grey▓");
  EXPECT_EQ(pane.CellAt(10, 5), U'┌');
  EXPECT_EQ(pane.CellAt(40, 5), U'╔');
  EXPECT_EQ(pane.CellAt(80, 10), U'▓');
  EXPECT_EQ(pane.Row(11), U"");
  EXPECT_EQ(pane.Row(12), U"exit 0");  // the shell continues where the cursor was left
  ExpectCells(
      pane,
      {{1, 1, U'P', 15, 4}, {1, 2, U'p', 7, 0}, {10, 5, U'┌', 11, 4}, {40, 5, U'╔', 0, 7}, {80, 10, U'▓', 15, 0}});
}

TEST(TerminalConsole, TheFinalScreenWithoutUnicodeDrawsLines) {
  Pane::Options options = Shell();
  options.environment = "LC_ALL=C";
  Pane pane(options);
  ASSERT_TRUE(pane.Start());
  pane.Keys("f");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("exit 0"); })) << pane.Screen();
  ExpectCells(pane, {{7, 1, U'e', 15, 4},
                     {9, 1, U'↑', 15, 4},
                     {11, 1, U'g', 15, 4},
                     {1, 3, U'▒', 15, 0},
                     {10, 5, U'┌', 11, 4},
                     {11, 5, U'─', 11, 4},
                     {40, 5, U'┌', 0, 7},
                     {80, 10, U'▒', 15, 0}});
}

// --- refusing to start -----------------------------------------------------------------

TEST(TerminalConsole, OpenFailsCleanlyWithoutATerminal) {
  const std::string command = std::string(TAVRO_TERMINAL_PROBE) + " /dev/null </dev/null 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(output, "terminal_probe: standard input is not a terminal\n");
}

TEST(TerminalConsole, OpenFailsCleanlyForAnUnknownTerm) {
  Pane::Options options = Term("no-such-terminal");
  options.shell = true;
  Pane pane(options);
  pane.Literal(std::string(TAVRO_TERMINAL_PROBE) + " /dev/null; echo \"exit $?\"");
  pane.Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return pane.Shows("exit 2"); })) << pane.Screen();
  EXPECT_TRUE(pane.Shows("terminal_probe: terminal type \"no-such-terminal\" is not known to terminfo"));
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
}

}  // namespace
