#pragma once
// The terminal console's input side: keys through curses (with the
// terminal's own and the xterm sequences bound), mouse reports, bracketed
// pastes read straight from the terminal in large reads, and the
// detection of a terminal that has gone away.

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace tavro::platform {

struct TerminalInputItem {
  enum class Kind {
    kNothing,  // woken by a signal, or nothing the program knows: ask again
    kKey,      // `key`
    kMouse,    // `action` at terminal cell (x, y), 0-based
    kResize,
    kPaste,      // `text`, code page 437
    kUntypable,  // a typed character the program does not take
  };
  Kind kind = Kind::kNothing;
  int key = 0;
  MouseAction action = MouseAction::kOther;
  int x = 0;
  int y = 0;
  std::string text;
};

class TerminalInput {
 public:
  // After curses has started. `utf8`: the locale's encoding; `term`: the
  // terminfo entry in use.
  void SetUp(bool utf8, const std::string& term);
  bool mouse_present() const { return mouse_present_; }
  // Mouse button-event tracking and bracketed paste, on and off.
  std::string ModesOn() const;
  std::string ModesOff() const;

  // Reads what the terminal has sent, waiting for it when there is nothing
  // (without `wait`, kNothing at once). An end of file or error on the
  // terminal asks the program to end as SIGHUP does
  // (terminal_signals::RequestTermination).
  TerminalInputItem Next(bool wait = true);

  // Whether the terminal's input or output has hung up or failed.
  static bool TerminalGone();

 private:
  std::optional<CursesInput> Read(bool wait);
  // In a locale whose character set is ASCII (C, POSIX: ssh with no
  // locale), the terminal most likely sends UTF-8, which curses would drop
  // byte by byte: the bytes are read one by one and decoded here. An
  // invalid sequence is one character that cannot be typed (the bell
  // rings); a byte that breaks a sequence is read again as itself.
  std::optional<CursesInput> ReadUtf8Bytes();
  void Unget(CursesInput input);
  // A paste whose opening bracket curses has read, or (`from_given_back`)
  // one that given_back_ starts with.
  TerminalInputItem ReadPaste(bool from_given_back);
  // The rest of a mouse report after ESC [ M (X10: three bytes) or ESC [ <
  // (SGR: parameters and M or m), waited for no longer than the escape
  // delay; a report cut short is dropped.
  TerminalInputItem ReadMouseReport(bool sgr);
  // Hands bytes read past a paste back to curses, a slice at a time.
  bool GiveBackSome();

  std::vector<RuntimeKey> runtime_keys_;
  bool utf8_ = true;
  bool ascii_locale_ = false;
  bool mouse_present_ = false;
  std::string paste_on_;
  std::string paste_off_;
  bool expecting_input_ = false;  // the terminal said there was input
  int empty_reads_ = 0;           // ... and curses found none, this many times running
  std::string given_back_;
  bool paste_given_back_ = false;  // given_back_ starts with a paste: collect it next
};

}  // namespace tavro::platform
