#pragma once
// The console: the one seam between the program and the outside world's
// screen, keyboard, mouse, speaker and clock. The toolkit draws into a Grid
// and asks the console to show it; the console delivers key codes and mouse
// events in grid coordinates.
//
// Two implementations: the terminal console (ncursesw) used by the program,
// and the scripted console used by the tests.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/grid.h"

namespace tavro::platform {

enum class CursorShape {
  kOff,
  kNormal,  // the underline cursor
  kInsert,  // the block cursor of the text control's insert mode
};

enum class EventKind {
  kKey,           // `key` holds a key code (platform/key_codes.h)
  kMousePress,    // left button pressed on (column, row)
  kMouseDrag,     // pointer moved to (column, row) with the left button held
  kMouseRelease,  // left button released on (column, row)
  kPaste,         // `text` holds a bracketed paste, whole, in code page 437
  kWheelUp,       // one notch of the mouse wheel, the pointer on (column, row)
  kWheelDown,
};

struct InputEvent {
  EventKind kind = EventKind::kKey;
  int key = 0;
  int column = 0;  // grid cell, 1-based; mouse and wheel events only
  int row = 0;
  // kPaste: the pasted characters as code page 437 bytes, line ends (CR, LF,
  // CR LF) and tabs as they came; characters with no code page 437 form are
  // left out.
  std::string text;

  static InputEvent Key(int code) {
    InputEvent event;
    event.key = code;
    return event;
  }
  static InputEvent Mouse(EventKind kind, int column, int row) {
    InputEvent event;
    event.kind = kind;
    event.column = column;
    event.row = row;
    return event;
  }
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class Console {
 public:
  virtual ~Console() = default;

  // Shows the grid. Only cells that differ from what is shown cost output.
  virtual void Present(const Grid& grid) = 0;
  // Text cursor shape and the cell it stands on (ignored while kOff).
  virtual void SetCursor(CursorShape shape, int column, int row) = 0;

  // Waits for the next key, mouse event or paste. Shows the last presented
  // grid first. Never returns while the terminal is too small for the grid.
  virtual InputEvent ReadEvent() = 0;
  // The next event only if one is already waiting (typed ahead, or a key
  // held down faster than the screen is drawn); never waits, shows nothing.
  // The toolkit handles waiting input before it shows the screen again.
  virtual std::optional<InputEvent> PollEvent() = 0;

  // A tone of the PC speaker, which keeps its time: a tone paces what the
  // screen does (the slide-in title's clicks, the beeps). On a terminal a
  // tone of 50 ms or more rings the bell for its duration; a shorter one (a
  // click) cannot sound there and is a wait of its duration.
  virtual void Tone(int frequency_hz, int duration_ms) = 0;
  // The key click after a key or a mouse button: sounds where the console
  // can make it sound, and never waits (on a terminal it does nothing), so
  // keys typed ahead or held down are not held up.
  virtual void KeyClick(int frequency_hz, int duration_ms) = 0;
  // The two-tone beep (800 Hz for 150 ms, then 600 Hz for 100 ms): rings the terminal bell.
  virtual void Beep() = 0;
  // The bell for a key that could not do all it was asked (text lost at
  // the end of the description): rings once and goes on at once, so keys
  // typed ahead or held down are not held up. A console without a bell of
  // its own beeps.
  virtual void Bell() { Beep(); }
  virtual void Sleep(int milliseconds) = 0;
  // Milliseconds from an arbitrary start; only differences mean anything.
  virtual std::uint64_t NowMs() = 0;

  // The mouse pointer. Without mouse reporting these do nothing visible.
  virtual bool MousePresent() const = 0;
  virtual void ShowPointer() = 0;
  virtual void HidePointer() = 0;
  virtual void PlacePointer(int column, int row) = 0;

  // Hands the terminal to `body` in the user's ordinary modes (full-screen
  // mode left, normal screen showing, default signal dispositions) and takes
  // it back when `body` returns, repainting the grid. With `clear_first` the
  // normal screen is cleared before `body` runs. Returns what `body` returns.
  virtual int HandOver(bool clear_first, const std::function<int()>& body) = 0;
  // Only inside HandOver: writes code page 437 text on the terminal. Tabs,
  // line feeds and carriage returns keep their effect; every other byte is
  // shown as its glyph, so no byte of a name can act as a control character.
  virtual void WriteHandedOver(std::string_view text) = 0;
  // Only inside HandOver: writes `prompt` (as WriteHandedOver does) and
  // waits for one key press.
  virtual void WaitForKeyHandedOver(std::string_view prompt) = 0;

  // The last screen, which stays after the program ends: leaves full-screen
  // mode for good (the start-up size and cursor given back), writes rows 1
  // to `last_row` of the grid on the user's normal screen from its top-left
  // corner, and leaves the text cursor at column 1 of `cursor_row`, where
  // the shell's prompt continues. Nothing may be presented afterwards.
  virtual void ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) = 0;
};

}  // namespace tavro::platform
