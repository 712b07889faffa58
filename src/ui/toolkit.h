#pragma once
// The window toolkit's shared services: the screen being composed, the
// console it is shown on, the text cursor, the mouse pointer, tones, the key
// click, input events (with double clicks timed here) and the program-wide
// control colours. Screens and widgets receive the toolkit by reference.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "ui/control_colours.h"
#include "ui/screen.h"

namespace tavro::ui {

struct Event {
  // kPaste: text pasted into the terminal, delivered whole; it is text for
  // the focused control, never keys of the form.
  // kWheel: notches of the mouse wheel at (column, row), in `wheel`.
  enum class Kind { kKey, kMousePress, kMouseDrag, kMouseRelease, kPaste, kWheel };
  Kind kind = Kind::kKey;
  // The key code; kMouseClick (513) for every mouse event.
  int code = 0;
  int column = 0;  // mouse events: the grid cell
  int row = 0;
  // A press on the same cell as the previous press, within kDoubleClickMs.
  bool double_click = false;
  // kPaste: the pasted code page 437 bytes (see platform::InputEvent).
  std::string text;
  // kWheel: -1 a notch up (towards the start), +1 a notch down.
  int wheel = 0;

  bool IsKey() const { return kind == Kind::kKey; }
  bool IsPress() const { return kind == Kind::kMousePress; }
  bool IsMouse() const { return kind == Kind::kMousePress || kind == Kind::kMouseDrag || kind == Kind::kMouseRelease; }
  bool IsPaste() const { return kind == Kind::kPaste; }
  bool IsWheel() const { return kind == Kind::kWheel; }
};

inline constexpr int kDoubleClickMs = 400;

class Toolkit : public Screen {
 public:
  explicit Toolkit(platform::Console& console) : console_(console) {}
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  platform::Console& console() { return console_; }
  ControlColourSet& colours() { return colours_; }
  const ControlColourSet& colours() const { return colours_; }

  // Shows the composed screen and the cursor now.
  void Present();
  // Shows the screen, then waits for the next key or mouse event; an event
  // that is already waiting is taken first, without showing the screen.
  Event ReadEvent();

  // Text cursor.
  void CursorOff();
  void NormalCursor();
  void InsertCursor();
  void SetCursorShape(platform::CursorShape shape) { cursor_shape_ = shape; }
  void PlaceCursor(int column, int row);
  platform::CursorShape cursor_shape() const { return cursor_shape_; }
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }

  // Mouse pointer.
  void ShowPointer();
  void HidePointer();
  void PlacePointer(int column, int row);
  bool pointer_visible() const { return pointer_visible_; }

  // Sound.
  void Beep();
  // The bell: the screen is shown first, and nothing waits for the sound.
  void Bell();
  void Tone(int frequency_hz, int duration_ms);
  // From now on every key press and mouse button event read is followed by a
  // 50 Hz, 5 ms click (the console's key click, which never waits).
  void SetKeyClick(bool on) { key_click_ = on; }
  bool key_click() const { return key_click_; }

  // The slide-in write: L steps, step k writes the last k characters of the
  // text at `column`; a 500 Hz click of 20 ms and 30 ms of silence after each.
  // Input that comes before the last step ends it: the whole text is written
  // at once, and the event is the next one ReadEvent gives (nothing typed
  // ahead is lost).
  void SlideIn(int column, int row, std::uint8_t attribute, std::string_view text);

  // The console as a plain teletype, for the archiver's output: clear the
  // whole screen in the console's normal attribute with the text cursor at
  // (1,1), and write a line at the text cursor followed by a line end
  // (wrapping at column 80, scrolling at the bottom row).
  void ClearScreen();
  void WriteTextLine(std::string_view text);

 private:
  void ScrollUp();

  platform::Console& console_;
  ControlColourSet colours_ = kDefaultControlColours;
  platform::CursorShape cursor_shape_ = platform::CursorShape::kNormal;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  bool pointer_visible_ = false;
  bool key_click_ = false;
  bool button_held_ = false;
  std::uint64_t last_press_ms_ = 0;
  int last_press_column_ = 0;
  int last_press_row_ = 0;
  bool had_press_ = false;
  // The event that ended a slide-in early, not yet read.
  std::optional<platform::InputEvent> taken_ahead_;
};

}  // namespace tavro::ui
