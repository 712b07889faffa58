#pragma once
// Turning what ncurses reads from the terminal into the program's input
// events. Pure functions and small state machines, so that every mapping is
// tested without a terminal; the terminal console feeds them.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace tavro::platform {

// One result of ncurses' get_wch: a character, or a key code when get_wch
// returned KEY_CODE_YES.
struct CursesInput {
  std::uint32_t value = 0;
  bool is_key_code = false;
  friend bool operator==(const CursesInput&, const CursesInput&) = default;
};

// A key code that ncurses hands out at run time (extended terminfo keys such
// as kNXT5, or a sequence the console bound itself with define_key), with
// the program key it stands for.
struct RuntimeKey {
  int curses_code = 0;
  int program_code = 0;
};

// What binding keys needs of the terminal's key table: ncurses in the
// terminal console, a fake in tests.
class KeyTable {
 public:
  virtual ~KeyTable() = default;
  // A terminfo string capability (nullopt: the entry has none).
  virtual std::optional<std::string> Capability(const std::string& name) = 0;
  // The key code a complete sequence gives (ncurses' key_defined): 0 when
  // nothing is bound to it, -1 when it conflicts with a longer binding.
  virtual int Defined(const std::string& sequence) = 0;
  // Binds a sequence to a code (ncurses' define_key).
  virtual void Define(const std::string& sequence, int code) = 0;
};

// Codes for the bindings the console makes itself: far above ncurses' own
// key codes and the extended ones it numbers upwards from KEY_MAX.
inline constexpr int kFirstPrivateKeyCode = 0x2000;
// The brackets of a bracketed paste (ESC [ 200 ~ and ESC [ 201 ~), bound
// by BindRuntimeKeys under codes of their own.
inline constexpr int kPasteStartKeyCode = 0x2F00;
inline constexpr int kPasteEndKeyCode = 0x2F01;
inline constexpr char kPasteStartSequence[] = "\033[200~";
inline constexpr char kPasteEndSequence[] = "\033[201~";

// Makes the keys of xterm (and tmux, which sends the same sequences) arrive
// under every TERM: looks up the extended keys (kNXT5 Ctrl+PgDn, kPRV5
// Ctrl+PgUp), binds every xterm sequence the entry lacks to a private code,
// and maps sequences the entry binds to a code DecodeInput does not know as
// that key (linux numbers ESC [ Z as an extended key of its own). Returns the
// table for DecodeInput. The paste brackets are bound as well.
std::vector<RuntimeKey> BindRuntimeKeys(KeyTable& table);

struct KeySequence {
  const char* sequence;
  int program_code;
};
// The xterm sequences BindRuntimeKeys makes sure of.
std::span<const KeySequence> XtermKeySequences();

enum class InputKind {
  kKey,         // `key` holds a program key code
  kEscape,      // a 27: what follows it decides (EscapeFollower)
  kMouse,       // KEY_MOUSE: fetch the mouse event
  kResize,      // KEY_RESIZE
  kPasteStart,  // a bracketed paste begins: collect it (PasteCollector)
  kUntypable,   // a typed character that is not typed into the program: the bell rings
  kIgnored,     // nothing the program knows (an unknown function key, a stray paste end)
};

struct DecodedInput {
  InputKind kind = InputKind::kIgnored;
  int key = 0;
  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// Maps one get_wch result. `runtime_keys` are consulted before the fixed
// ncurses codes. Typed characters come back as their CP437 byte (32-255);
// control characters as themselves, 127 and KEY_BACKSPACE as Backspace (8).
// A character without a CP437 form, or whose CP437 byte is a control code
// (the symbols of 1-31 and 127), is kUntypable.
DecodedInput DecodeInput(CursesInput input, std::span<const RuntimeKey> runtime_keys);

// How long the terminal console waits for the rest of a key's sequence
// after an Escape: `escdelay` (the ESCDELAY variable, milliseconds) when it
// is a number from 0 to 10000, else kDefaultEscapeDelayMs, which is long
// enough for a function key whose bytes come over a slow link.
inline constexpr int kDefaultEscapeDelayMs = 200;
int EscapeDelayMs(const char* escdelay);

// What an Escape turns out to be, fed with the inputs that arrive right
// after it without waiting (nullopt: nothing came in time).
//   Escape alone          -> Escape (27)
//   Escape, letter        -> Alt+letter (key::AltLetter)
//   Escape, '[' ... final -> a control sequence no binding knows: dropped
//   Escape, 'O', x        -> the same for SS3 sequences; Escape, 'O' alone is Alt+O
//   Escape, anything else -> Escape, and that input is read again afterwards
class EscapeFollower {
 public:
  // False while more input is wanted.
  bool Feed(std::optional<CursesInput> next);

  // Once Feed returned true: the key to deliver (nullopt: nothing) and the
  // input to read again before anything else (nullopt: none).
  std::optional<int> key() const { return key_; }
  std::optional<CursesInput> replay() const { return replay_; }

 private:
  enum class State { kStart, kControlSequence, kSs3 };
  bool Finish(std::optional<int> key, std::optional<CursesInput> replay = std::nullopt);

  State state_ = State::kStart;
  int sequence_length_ = 0;
  std::optional<int> key_;
  std::optional<CursesInput> replay_;
};

// The body of a bracketed paste, fed with the bytes the terminal sends after
// ESC [ 200 ~ in pieces of any size, up to ESC [ 201 ~. An opening bracket
// that follows the closing one in the same piece begins a new paste, whose
// text is added to this one: nothing pasted is ever left over to be read as
// keys. The characters are decoded (UTF-8, or a single-byte locale through
// `single_byte`) and kept as code page 437: printable ASCII and the bytes
// 128-255; tab, line feed and carriage return as 9, 10 and 13. Left out, the
// text around them kept: other control characters; control sequences (CSI:
// ESC [ or U+009B, parameters, final byte); ESC O and one character; the
// strings of OSC (ESC ] or U+009D, up to BEL or ST) and of DCS, SOS, PM and
// APC (ESC P, X, ^, _ or U+0090, 0098, 009E, 009F, up to ST: ESC \ or
// U+009C); every other C1 control (U+0080-009F); a lone ESC; invalid UTF-8;
// characters with no CP437 form (or only a control code's). An ESC always
// begins a new sequence, even inside a string, so the closing bracket is
// never missed.
class PasteCollector {
 public:
  // Pastes longer than this keep their first kMaxText bytes.
  static constexpr std::size_t kMaxText = 1 << 20;

  // `single_byte`: the character of each byte of a single-byte locale
  // (0: none); empty for UTF-8.
  explicit PasteCollector(std::function<char32_t(std::uint8_t)> single_byte = {});

  // True once the closing bracket has been seen and what follows it in the
  // same piece is no opening bracket; the bytes after it are in remainder()
  // and were not taken. False while the piece ended inside a possible
  // opening bracket (see EndOfInput).
  bool Feed(std::string_view bytes);
  // No more bytes are coming: after a closing bracket the paste is finished,
  // and the start of an opening bracket it was waiting on is left over.
  void EndOfInput();
  bool finished() const { return finished_; }
  const std::string& text() const { return text_; }
  const std::string& remainder() const { return remainder_; }

 private:
  void Byte(std::uint8_t byte);
  // One decoded character: the escape and control sequences are taken out here.
  void Unit(char32_t c);
  void Character(char32_t c);
  // After a closing bracket: one more byte of a possible opening bracket.
  void AfterEnd(std::string_view rest);

  std::function<char32_t(std::uint8_t)> single_byte_;
  enum class State { kText, kEscape, kSs3, kControlSequence, kString } state_ = State::kText;
  std::string sequence_;   // the control sequence being read, from its ESC (or U+009B as 0x9B)
  bool bel_ends_ = false;  // the string being skipped is an OSC, which BEL ends too
  bool ended_ = false;     // the closing bracket has been seen
  std::string after_end_;  // bytes after it that may begin an opening bracket
  char32_t code_point_ = 0;
  int continuation_bytes_ = 0;  // UTF-8 bytes still expected
  char32_t minimum_ = 0;        // the smallest code point of the sequence's length
  bool finished_ = false;
  std::string text_;
  std::string remainder_;
};

// A wheel notch comes as a press of button 4 (up) or 5 (down).
enum class MouseAction { kPress, kRelease, kMove, kWheelUp, kWheelDown, kOther };

// Mouse reports as the terminal sends them, read by the console itself so
// that one cut short is never waited for (ncurses would block until the rest
// came, taking the user's next keys for it). What a report says: the
// terminal cell (0-based) and what the left button did (a press, the
// release, motion), a notch of the wheel, or kOther (another button).
struct MouseReport {
  MouseAction action = MouseAction::kOther;
  int x = 0;
  int y = 0;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};
// X10 form: ESC [ M, then button, column and row bytes, each offset by 32
// (columns and rows 1-based). Nothing for bytes below 32 or cells before 1.
inline constexpr char kX10MouseSequence[] = "\033[M";
inline constexpr int kX10MouseKeyCode = 0x2F02;
std::optional<MouseReport> DecodeX10MouseReport(std::uint8_t button, std::uint8_t column, std::uint8_t row);
// SGR form: ESC [ <, then "BUTTON;COLUMN;ROW" in decimal and M (press or
// motion) or m (release). Nothing for parameters of another shape.
inline constexpr char kSgrMouseSequence[] = "\033[<";
inline constexpr int kSgrMouseKeyCode = 0x2F03;
std::optional<MouseReport> DecodeSgrMouseReport(std::string_view parameters, char final_byte);

// Left-button mouse reports in terminal cells, turned into grid events.
// Drags come from the terminal as plain pointer motion, so the tracker
// remembers whether the button is held. Reports outside the grid are dropped.

class MouseTracker {
 public:
  // `x`, `y`: the terminal cell, 0-based; `origin_x`, `origin_y`: the terminal
  // cell of the grid's top-left corner, 0-based.
  std::optional<InputEvent> Feed(MouseAction action, int x, int y, int origin_x, int origin_y);
  bool held() const { return held_; }
  void Reset() { held_ = false; }

 private:
  bool held_ = false;
};

}  // namespace tavro::platform
