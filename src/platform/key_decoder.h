#pragma once
// Turning what ncurses reads from the terminal into the program's input
// events. Pure functions and small state machines, so that every mapping is
// tested without a terminal; the terminal console feeds them.

#include <cstdint>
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

// Makes the keys of xterm (and tmux, which sends the same sequences) arrive
// under every TERM: looks up the extended keys (kNXT5 Ctrl+PgDn, kPRV5
// Ctrl+PgUp), binds every xterm sequence the entry lacks to a private code,
// and maps sequences the entry binds to a code DecodeInput does not know as
// that key (linux numbers ESC [ Z as an extended key of its own). Returns the
// table for DecodeInput.
std::vector<RuntimeKey> BindRuntimeKeys(KeyTable& table);

struct KeySequence {
  const char* sequence;
  int program_code;
};
// The xterm sequences BindRuntimeKeys makes sure of.
std::span<const KeySequence> XtermKeySequences();

enum class InputKind {
  kKey,      // `key` holds a program key code
  kEscape,   // a 27: what follows it decides (EscapeFollower)
  kMouse,    // KEY_MOUSE: fetch the mouse event
  kResize,   // KEY_RESIZE
  kIgnored,  // nothing the program knows (an unknown function key)
};

struct DecodedInput {
  InputKind kind = InputKind::kIgnored;
  int key = 0;
  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// Maps one get_wch result. `runtime_keys` are consulted before the fixed
// ncurses codes. Typed characters come back as their CP437 byte (32-255),
// and as key::kUntypable when they have none (the symbols of the control
// codes included); control characters as themselves, 127 and KEY_BACKSPACE
// as Backspace (8).
DecodedInput DecodeInput(CursesInput input, std::span<const RuntimeKey> runtime_keys);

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

// Left-button mouse reports in terminal cells, turned into grid events.
// Drags come from the terminal as plain pointer motion, so the tracker
// remembers whether the button is held. Reports outside the grid are dropped.
enum class MouseAction { kPress, kRelease, kMove, kOther };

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
