/*
 * Translates curses key codes, characters and raw terminal bytes into program keys, pasted text
 * and mouse events. BindRuntimeKeys runs first, and the table it returns goes into each
 * DecodeInput call. An Escape or a paste start found there is only a beginning: EscapeFollower and
 * PasteCollector take the input that follows and keep their state between calls. Mouse reports go
 * through a decoder to a MouseReport, whose action and cell MouseTracker turns into a grid event,
 * remembering whether the button is held.
 */
#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include "platform/cp437.h"
#include "platform/grid.h"
#include "platform/key_codes.h"

namespace tavro::platform {
namespace {

// PC codes of the function keys by ncurses' numbering, which follows
// xterm: F1-F12, then Shift+F1-F12 as F13-F24, Ctrl+F1-F12 as F25-F36,
// and Alt+F1-F12 as F49-F60.
int FunctionKey(int number) {
  // The codes of F1 to F10 are consecutive, but F11 and F12 lie in a separate range, hence two
  // bases. Shift+F1 arrives as 13, becomes n = 1 and gives 340; Shift+F12 arrives as 24, becomes n
  // = 12 and gives 391 + 1 = 392.
  const auto pc = [](int n, int first_ten, int eleven) { return n <= 10 ? first_ten + n - 1 : eleven + n - 11; };
  if (number >= 1 && number <= 12) return pc(number, key::kF1, 389);   // F11 389, F12 390
  if (number >= 13 && number <= 24) return pc(number - 12, 340, 391);  // Shift
  if (number >= 25 && number <= 36) return pc(number - 24, 350, 393);  // Ctrl
  if (number >= 49 && number <= 60) return pc(number - 48, 360, 395);  // Alt
  // Numbers 37 to 48 and those above 60 have no program key; 0 makes DecodeInput ignore them.
  return 0;
}

int FixedKeyCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(63)) return FunctionKey(code - KEY_F0);
  switch (code) {
    case KEY_BACKSPACE: return key::kBackspace;
    case KEY_ENTER: return key::kEnter;
    case KEY_BTAB: return key::kShiftTab;
    // VT220-style entries call ESC [ 1 ~ Find and ESC [ 4 ~ Select: the
    // sequences tmux and most terminals send for Home and End.
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return key::kHome;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return key::kEnd;
    case KEY_UP: return key::kUp;
    case KEY_DOWN: return key::kDown;
    case KEY_LEFT: return key::kLeft;
    case KEY_RIGHT: return key::kRight;
    case KEY_PPAGE:
    case KEY_A3: return key::kPgUp;
    case KEY_NPAGE:
    case KEY_C3: return key::kPgDn;
    case KEY_B2: return key::kExtended + 76;  // keypad 5
    case KEY_IC: return key::kInsert;
    case KEY_DC: return key::kDelete;
    default: return 0;
  }
}

// Several sequences may stand for one key, since terminals differ in what they send.
// BindRuntimeKeys gives each unbound one its own private code, so the 40 entries use at most
// 0x2000 to 0x2027, well below the paste codes at 0x2F00.
constexpr KeySequence kXtermSequences[] = {
    {"\033[1~", key::kHome},
    {"\033[H", key::kHome},
    {"\033OH", key::kHome},
    {"\033[7~", key::kHome},
    {"\033[4~", key::kEnd},
    {"\033[F", key::kEnd},
    {"\033OF", key::kEnd},
    {"\033[8~", key::kEnd},
    {"\033[A", key::kUp},
    {"\033OA", key::kUp},
    {"\033[B", key::kDown},
    {"\033OB", key::kDown},
    {"\033[C", key::kRight},
    {"\033OC", key::kRight},
    {"\033[D", key::kLeft},
    {"\033OD", key::kLeft},
    {"\033[2~", key::kInsert},
    {"\033[3~", key::kDelete},
    {"\033[5~", key::kPgUp},
    {"\033[6~", key::kPgDn},
    {"\033[Z", key::kShiftTab},
    {"\033OP", key::kF1},
    {"\033OQ", key::kF1 + 1},
    {"\033OR", key::kF1 + 2},
    {"\033OS", key::kF1 + 3},
    {"\033[11~", key::kF1},
    {"\033[12~", key::kF1 + 1},
    {"\033[13~", key::kF1 + 2},
    {"\033[14~", key::kF1 + 3},
    {"\033[15~", key::kF1 + 4},
    {"\033[17~", key::kF1 + 5},
    {"\033[18~", key::kF1 + 6},
    {"\033[19~", key::kF1 + 7},
    {"\033[20~", key::kF1 + 8},
    {"\033[21~", key::kF10},
    {"\033[23~", 389},
    {"\033[24~", 390},
    {"\033[5;5~", key::kCtrlPgUp},
    {"\033[6;5~", key::kCtrlPgDn},
    {"\033[15;5~", key::kCtrlF5},
};

struct NamedKey {
  const char* name;
  int program_code;
};
// These keys have no constant in curses.h, so their sequences are looked up by terminfo capability
// name.
constexpr NamedKey kExtendedKeys[] = {
    {"kNXT5", key::kCtrlPgDn},
    {"kPRV5", key::kCtrlPgUp},
};

bool IsLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

DecodedInput DecodeInput(CursesInput input, std::span<const RuntimeKey> runtime_keys) {
  if (input.is_key_code) {
    const int code = static_cast<int>(input.value);
    // The first entry with a matching code wins, so the order in which BindRuntimeKeys adds
    // entries matters.
    for (const RuntimeKey& runtime : runtime_keys) {
      if (runtime.curses_code != code) continue;
      if (runtime.program_code == kPasteStartKeyCode) return {InputKind::kPasteStart, 0};
      if (runtime.program_code == kPasteEndKeyCode) return {};  // a closing bracket with no paste
      return {InputKind::kKey, runtime.program_code};
    }
    if (code == KEY_MOUSE) return {InputKind::kMouse, 0};
    if (code == KEY_RESIZE) return {InputKind::kResize, 0};
    const int program = FixedKeyCode(code);
    if (program != 0) return {InputKind::kKey, program};
    return {};
  }
  const std::uint32_t c = input.value;
  if (c == key::kEscape) return {InputKind::kEscape, 0};
  if (c == 127) return {InputKind::kKey, key::kBackspace};
  // Backspace was taken out one line earlier, so what remains is ASCII and control characters,
  // which keep their own value: Ctrl+A is 1.
  if (c < 127) return {InputKind::kKey, static_cast<int>(c)};
  // A typed character: its CP437 byte, when it has one above ASCII. The
  // symbols of bytes 1-31 and 127 are not typed: those codes are control keys.
  const std::optional<std::uint8_t> byte = cp437::FromUnicode(static_cast<char32_t>(c));
  // An accented e (U+00E9) is byte 0x82 in code page 437 and comes back as key 130.
  if (byte && *byte >= 0x80) return {InputKind::kKey, *byte};
  return {InputKind::kUntypable, 0};
}

std::span<const KeySequence> XtermKeySequences() { return kXtermSequences; }

std::vector<RuntimeKey> BindRuntimeKeys(KeyTable& table) {
  std::vector<RuntimeKey> keys;
  for (const NamedKey& named : kExtendedKeys) {
    const std::optional<std::string> sequence = table.Capability(named.name);
    // An entry without the capability is no error: the loop over the xterm sequences below covers
    // both keys as well.
    if (!sequence || sequence->empty()) continue;
    const int code = table.Defined(*sequence);
    if (code > 0) keys.push_back({code, named.program_code});
  }
  int next_private = kFirstPrivateKeyCode;
  for (const KeySequence& binding : kXtermSequences) {
    const int code = table.Defined(binding.sequence);
    // Only a free sequence is defined, so a binding from the terminal's own entry is never
    // replaced. A negative result, a conflict with a longer binding, matches neither branch and
    // leaves the sequence alone.
    if (code == 0) {
      table.Define(binding.sequence, next_private);
      keys.push_back({next_private, binding.program_code});
      ++next_private;
    } else if (code > 0) {
      // Asks the decoder itself, with the entries gathered so far, whether this code already gives
      // the wanted key. An entry is added only when it does not, so the usual codes such as
      // KEY_HOME stay out of the table.
      const DecodedInput known = DecodeInput({static_cast<std::uint32_t>(code), true}, keys);
      if (known.kind != InputKind::kKey || known.key != binding.program_code) {
        keys.push_back({code, binding.program_code});
      }
    }
  }
  for (const KeySequence bracket :
       {KeySequence{kPasteStartSequence, kPasteStartKeyCode}, KeySequence{kPasteEndSequence, kPasteEndKeyCode}}) {
    // When the terminal's entry already binds the bracket, its own code is kept and mapped to the
    // paste code, which is what DecodeInput compares.
    int code = table.Defined(bracket.sequence);
    if (code == 0) {
      code = bracket.program_code;
      table.Define(bracket.sequence, code);
    }
    if (code > 0) keys.push_back({code, bracket.program_code});
  }
  return keys;
}

// Always returns true so that Feed can end with it. Nothing resets the state, so each Escape needs
// a fresh follower.
bool EscapeFollower::Finish(std::optional<int> key, std::optional<CursesInput> replay) {
  key_ = key;
  replay_ = replay;
  return true;
}

int EscapeDelayMs(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultEscapeDelayMs;
  int value = 0;
  for (const char* p = escdelay; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEscapeDelayMs;
    value = value * 10 + (*p - '0');
    // Checked after each digit, so the value never exceeds 100009 and cannot overflow, however
    // long the text. "0" is accepted and means no wait; a sign, a space or a unit gives the
    // default.
    if (value > 10000) return kDefaultEscapeDelayMs;
  }
  return value;
}

bool EscapeFollower::Feed(std::optional<CursesInput> next) {
  switch (state_) {
    case State::kStart:
      if (!next) return Finish(key::kEscape);
      if (!next->is_key_code && next->value == '[') {
        state_ = State::kControlSequence;
        return false;
      }
      // Must come before the letter test: a capital O may open an SS3 sequence, and only silence
      // after it makes it Alt+O.
      if (!next->is_key_code && next->value == 'O') {
        state_ = State::kSs3;
        return false;
      }
      if (!next->is_key_code && IsLetter(next->value)) {
        return Finish(key::AltLetter(static_cast<char>(next->value)));
      }
      // Escape pressed twice delivers the first one and hands the second back, to start a follower
      // of its own.
      return Finish(key::kEscape, next);
    case State::kSs3:
      if (!next) return Finish(key::AltLetter('O'));
      // A complete key code cannot be part of the sequence, so it is handed back rather than
      // swallowed with it.
      if (next->is_key_code) return Finish(std::nullopt, next);
      return Finish(std::nullopt);
    case State::kControlSequence:
      // Parameter and intermediate bytes (0x20-0x3F) until a final byte (0x40-0x7E).
      if (!next) return Finish(std::nullopt);
      if (next->is_key_code) return Finish(std::nullopt, next);
      if (next->value >= 0x40 && next->value <= 0x7E) return Finish(std::nullopt);
      // A character that cannot belong to the sequence, such as Enter, is handed back so that the
      // user's key is not lost. The limit of 32 parameter bytes stops an endless sequence from
      // holding up the input.
      if (next->value < 0x20 || next->value > 0x3F || ++sequence_length_ > 32) {
        return Finish(std::nullopt, next);
      }
      return false;
  }
  return Finish(std::nullopt);
}

PasteCollector::PasteCollector(std::function<char32_t(std::uint8_t)> single_byte)
    : single_byte_(std::move(single_byte)) {}

bool PasteCollector::Feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Also holds for later calls: once finished, whatever is fed goes to the remainder and leaves
    // the text as it is.
    if (finished_) {
      remainder_.append(bytes.substr(i));
      break;
    }
    if (ended_) {
      AfterEnd(bytes.substr(i));
      continue;
    }
    Byte(static_cast<std::uint8_t>(bytes[i]));
  }
  // A piece that ends with the closing bracket ends the paste.
  if (ended_ && after_end_.empty()) finished_ = true;
  return finished_;
}

// Takes only the first byte of `rest`; Feed calls it again for the next one. After the closing
// bracket, ESC and '[' still match the opening one, so they are held; an 'A' then breaks the
// match, and ESC [ A becomes the remainder, to which Feed appends what follows.
void PasteCollector::AfterEnd(std::string_view rest) {
  const std::string_view opening = kPasteStartSequence;
  after_end_.push_back(rest.front());
  if (after_end_ == opening) {
    // Another paste follows at once: its text joins this one.
    ended_ = false;
    after_end_.clear();
    state_ = State::kText;
    continuation_bytes_ = 0;
  } else if (opening.substr(0, after_end_.size()) != after_end_) {
    finished_ = true;
    remainder_ = after_end_;
    after_end_.clear();
  }
}

void PasteCollector::EndOfInput() {
  // Without a closing bracket nothing changes, and the paste stays unfinished.
  if (!ended_ || finished_) return;
  finished_ = true;
  remainder_.insert(0, after_end_);
  after_end_.clear();
}

// Decodes one byte and passes on each completed character; a UTF-8 sequence may be split between
// two Feed calls, since its progress is kept in members.
void PasteCollector::Byte(std::uint8_t byte) {
  if (single_byte_) {
    if (byte < 0x80) {
      Unit(byte);
    } else if (const char32_t c = single_byte_(byte); c != 0) {
      Unit(c);
    }
    return;
  }
  if (continuation_bytes_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      // A code point below the minimum was written with more bytes than it needs and is dropped:
      // C0 9B would give 0x1B, so an escape cannot slip in that way. E2 82 AC gives 0x20AC, above
      // 0x800, and passes.
      if (--continuation_bytes_ == 0 && code_point_ >= minimum_) Unit(code_point_);
      return;
    }
    continuation_bytes_ = 0;  // a sequence cut short: left out, and this byte starts afresh
  }
  if (byte < 0x80) {
    Unit(byte);
  } else if ((byte & 0xE0) == 0xC0) {
    code_point_ = byte & 0x1F;
    continuation_bytes_ = 1;
    minimum_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    code_point_ = byte & 0x0F;
    continuation_bytes_ = 2;
    minimum_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    code_point_ = byte & 0x07;
    continuation_bytes_ = 3;
    minimum_ = 0x10000;
  }
  // A stray continuation byte or an invalid lead byte: left out.
}

void PasteCollector::Unit(char32_t c) {
  // Tested before the state, so an escape also breaks off an unfinished string or control
  // sequence.
  if (c == 0x1B) {
    // An escape, wherever it comes, begins a sequence: the closing bracket is never missed.
    sequence_.assign(1, '\033');
    state_ = State::kEscape;
    return;
  }
  switch (state_) {
    case State::kEscape:
      // Text is the state to fall back to; the branches below override it when a sequence really
      // opens.
      state_ = State::kText;
      if (c == '[') {
        sequence_.push_back('[');
        state_ = State::kControlSequence;
      } else if (c == 'O') {
        state_ = State::kSs3;
      } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
        bel_ends_ = c == ']';
        state_ = State::kString;
      } else if (c != '\\') {
        break;  // a lone escape character: left out, what follows it is text
      }
      return;  // (ESC \ on its own, a stray string terminator, is left out too)
    case State::kSs3:
      state_ = State::kText;  // ESC O and one character (F1 to F4, cursor keys): left out
      return;
    case State::kControlSequence:
      if (c < 0x80) sequence_.push_back(static_cast<char>(c));
      if (c >= 0x40 && c <= 0x7E) {
        // Only the whole sequence ESC [ 201 ~ ends the paste. One opened by U+009B starts with
        // another byte and never compares equal, and a nested ESC [ 200 ~ is left out like other
        // control sequences.
        ended_ = sequence_ == kPasteEndSequence;
        state_ = State::kText;
      } else if (c < 0x20 || c > 0x3F || sequence_.size() > 32) {
        state_ = State::kText;  // not a control sequence after all: left out with it
      }
      return;
    case State::kString:
      // Everything up to the terminator is left out; ESC \ ends it through kEscape.
      if (c == 0x9C || (c == 0x07 && bel_ends_)) state_ = State::kText;
      return;
    case State::kText: break;
  }
  if (c >= 0x80 && c <= 0x9F) {
    // C1 controls: those that open a sequence as their ESC forms do; the rest alone.
    switch (c) {
      case 0x9B:
        sequence_.assign(1, '\x9B');
        state_ = State::kControlSequence;
        break;
      case 0x9D:
      case 0x90:
      case 0x98:
      case 0x9E:
      case 0x9F:
        bel_ends_ = c == 0x9D;
        state_ = State::kString;
        break;
      case 0x8F: state_ = State::kSs3; break;
      default: break;
    }
    return;
  }
  Character(c);
}

void PasteCollector::Character(char32_t c) {
  // Past the limit only the storing stops. Sequences are still followed, so the closing bracket of
  // an overlong paste is found.
  if (text_.size() >= kMaxText) return;
  if (c == '\t' || c == '\n' || c == '\r') {
    text_.push_back(static_cast<char>(c));
    return;
  }
  const std::optional<std::uint8_t> byte = cp437::FromUnicode(c);
  // Code page 437 has symbols at 1 to 31 and 127; kept as bytes they would read as control codes,
  // so they are left out.
  if (byte && *byte >= 0x20 && *byte != 0x7F) text_.push_back(static_cast<char>(*byte));
}

namespace {

// Bits of the button code: 0-1 the button (3: released), 2-4 Shift, Meta,
// Ctrl, 5 motion, 6 the wheel.
MouseAction ActionOf(int code, bool released) {
  // Shift, Meta and Ctrl are not looked at, so Ctrl with the left button (16) is still a press. 64
  // is a notch up and 65 a notch down.
  if ((code & 64) != 0) {
    // Buttons 4 and 5 are the wheel: a notch is a press, with no release.
    if (released || (code & 32) != 0) return MouseAction::kOther;
    if ((code & 3) == 0) return MouseAction::kWheelUp;
    if ((code & 3) == 1) return MouseAction::kWheelDown;
    return MouseAction::kOther;
  }
  if (released) return (code & 3) == 0 ? MouseAction::kRelease : MouseAction::kOther;
  if ((code & 32) != 0) return MouseAction::kMove;
  if ((code & 3) == 0) return MouseAction::kPress;
  // A code of 3 says that a button was released but not which one, so it counts as the left
  // button's release.
  if ((code & 3) == 3) return MouseAction::kRelease;
  return MouseAction::kOther;
}

}  // namespace

std::optional<MouseReport> DecodeX10MouseReport(std::uint8_t button, std::uint8_t column, std::uint8_t row) {
  if (button < 32 || column < 33 || row < 33) return std::nullopt;
  // Taking off 33 removes the offset of 32 and turns the 1-based cell into a 0-based one: bytes
  // 32, 33, 33 are a left press at cell 0, 0.
  return MouseReport{ActionOf(button - 32, false), column - 33, row - 33};
}

std::optional<MouseReport> DecodeSgrMouseReport(std::string_view parameters, char final_byte) {
  if (final_byte != 'M' && final_byte != 'm') return std::nullopt;
  int values[3] = {};
  int count = 0;
  bool digits = false;
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      // Checked before multiplying, so a value stays at or below 1000009 and cannot overflow.
      if (values[count] > 100000) return std::nullopt;
      values[count] = values[count] * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && digits && count < 2) {
      ++count;
      digits = false;
    } else {
      return std::nullopt;
    }
  }
  if (count != 2 || !digits || values[1] < 1 || values[2] < 1) return std::nullopt;
  // "0;10;5" with 'M' is a left press at x 9, y 4; with 'm' it is the release there.
  return MouseReport{ActionOf(values[0], final_byte == 'm'), values[1] - 1, values[2] - 1};
}

std::optional<InputEvent> MouseTracker::Feed(MouseAction action, int x, int y, int origin_x, int origin_y) {
  // Grid cells count from 1: with the origin at 10, terminal cell 10 is column 1.
  const int column = x - origin_x + 1;
  const int row = y - origin_y + 1;
  const bool inside = Grid::Contains(column, row);
  switch (action) {
    case MouseAction::kPress:
      // A press outside the grid also clears the flag, so moving into the grid afterwards gives no
      // drag.
      held_ = inside;
      if (!inside) return std::nullopt;
      return InputEvent::Mouse(EventKind::kMousePress, column, row);
    case MouseAction::kMove:
      // Leaving the grid does not end the hold: drags resume when the pointer comes back with the
      // button down.
      if (!held_ || !inside) return std::nullopt;
      return InputEvent::Mouse(EventKind::kMouseDrag, column, row);
    case MouseAction::kRelease: {
      const bool was_held = held_;
      // Cleared before the position is checked, so a release outside the grid ends the hold too,
      // though it gives no event.
      held_ = false;
      if (!was_held || !inside) return std::nullopt;
      return InputEvent::Mouse(EventKind::kMouseRelease, column, row);
    }
    case MouseAction::kWheelUp:
    case MouseAction::kWheelDown:
      if (!inside) return std::nullopt;
      return InputEvent::Mouse(action == MouseAction::kWheelUp ? EventKind::kWheelUp : EventKind::kWheelDown, column,
                               row);
    case MouseAction::kOther: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tavro::platform
